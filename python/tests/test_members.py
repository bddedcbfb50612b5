import subprocess

import numpy
import pytest

import mvrcg
from test_graphs import BIDIRECTED, TO, UNDIRECTED, graph


def edges_of(cells):
    """The graph in the one-line form of the command line's lists: "0->2, 1<->2"."""
    marks = {1: "->", -1: "<-", 2: "-", 3: "<->"}
    n = cells.shape[0]
    parts = [f"{a}{marks[int(cells[a, b])]}{b}" for a in range(n) for b in range(a + 1, n)
             if cells[a, b] != 0]
    return ", ".join(parts) if parts else "(no edges)"


def matrix_text(cells):
    n = cells.shape[0]
    return ",".join(f"V{v}" for v in range(n)) + "\n" + "".join(
        ",".join(str(int(c)) for c in row) + "\n" for row in cells)


@pytest.mark.parametrize("label, cells, count", [
    ("a collider and a directed edge out of it",
     graph(4, [(0, 2, TO), (1, 2, TO), (2, 3, TO)]), 4),
    ("the undirected triangle", graph(3, [(0, 1, UNDIRECTED), (0, 2, UNDIRECTED), (1, 2, UNDIRECTED)]), 13),
    ("an undirected path beside a collider on 9 nodes",
     graph(9, [(0, 2, TO), (1, 2, TO), (5, 6, UNDIRECTED), (6, 8, UNDIRECTED)]), 20),
])
def test_class_members_are_those_of_mvrcg_enumerate_and_have_that_essential_graph(
        label, cells, count, binaries, tmp_path):
    members = mvrcg.class_members(cells)
    assert members.shape == (count,) + cells.shape, label
    assert members.dtype == numpy.int8
    assert len({m.tobytes() for m in members}) == count, label
    for member in members:
        assert not (member == UNDIRECTED).any(), label
        assert (mvrcg.essential_graph_of(member) == cells).all(), label
    (tmp_path / "g.eNet").write_text(matrix_text(cells))
    listed = subprocess.run([str(binaries / "mvrcg-enumerate"), "--members", "g.eNet"], cwd=tmp_path,
                            check=True, capture_output=True, text=True).stdout.splitlines()
    assert listed[:2] == [f"essential graph: {edges_of(cells)}", f"members: {count}"]
    assert listed[2:] == [edges_of(m) for m in members], label


@pytest.mark.parametrize("label, cells, message", [
    ("a reversible edge", graph(2, [(0, 1, TO)]), "is not the essential graph of any MVR chain graph"),
    ("a bidirected arm of a collider", graph(3, [(0, 2, BIDIRECTED), (1, 2, TO)]),
     "is not the essential graph of any MVR chain graph"),
    ("21 edges", numpy.full((7, 7), UNDIRECTED, dtype=numpy.int8) * (1 - numpy.eye(7, dtype=numpy.int8)),
     "at most 15 edges"),
])
def test_class_members_refuses_what_it_cannot_list(label, cells, message):
    with pytest.raises(ValueError, match=message):
        mvrcg.class_members(cells)
