import networkx as nx
import numpy
import pytest

import mvrcg


def graph(n, edges):
    """The codes of the edges (a, b, code) on n nodes, each pair with its partner code."""
    cells = numpy.zeros((n, n), dtype=numpy.int8)
    for a, b, code in edges:
        cells[a, b] = code
        cells[b, a] = {1: -1, -1: 1}.get(code, code)
    return cells


TO, FROM, UNDIRECTED, BIDIRECTED = 1, -1, 2, 3


@pytest.mark.parametrize("label, cells, essential", [
    ("no nodes", graph(0, []), True),
    ("empty", graph(3, []), True),
    ("a - b", graph(2, [(0, 1, UNDIRECTED)]), True),
    ("a -> b alone is equivalent to a - b", graph(2, [(0, 1, TO)]), False),
    ("a <-> b alone is equivalent to a - b", graph(2, [(0, 1, BIDIRECTED)]), False),
    ("collider a -> c <- b", graph(3, [(0, 2, TO), (1, 2, TO)]), True),
    ("chain a -> b -> c", graph(3, [(0, 1, TO), (1, 2, TO)]), False),
])
def test_is_essential_graph(label, cells, essential):
    assert mvrcg.is_essential_graph(cells) is essential, label


def test_the_essential_graph_of_a_chain_graph_is_essential_and_keeps_its_skeleton():
    generator = numpy.random.default_rng(5)
    for _ in range(50):
        n = 6
        # A random DAG over a random order of the nodes: an MVR chain graph.
        order = generator.permutation(n)
        edges = [(order[i], order[j], TO) for i in range(n) for j in range(i + 1, n) if generator.random() < 0.4]
        cells = graph(n, edges)
        essential = mvrcg.essential_graph_of(cells)
        assert essential.dtype == numpy.int8 and essential.shape == (n, n)
        assert mvrcg.is_essential_graph(essential)
        numpy.testing.assert_array_equal(essential != 0, cells != 0)
    for code in (TO, FROM, BIDIRECTED, UNDIRECTED):
        numpy.testing.assert_array_equal(mvrcg.essential_graph_of(graph(2, [(0, 1, code)])),
                                         graph(2, [(0, 1, UNDIRECTED)]))


def test_statistics_count_every_kind_of_edge():
    samples = mvrcg.sample(6, 10, 30, seed=9, chains=2).samples
    values = mvrcg.statistics(samples)
    assert values.shape == (2, 30, len(mvrcg.STATISTICS))
    column = {name: values[..., k] for k, name in enumerate(mvrcg.STATISTICS)}
    numpy.testing.assert_array_equal(column["undirected edges"], (samples == 2).sum(axis=(2, 3)) / 2)
    numpy.testing.assert_array_equal(column["directed edges"], (samples == 1).sum(axis=(2, 3)))
    numpy.testing.assert_array_equal(column["bidirected edges"], (samples == 3).sum(axis=(2, 3)) / 2)
    numpy.testing.assert_array_equal(column["adjacencies"], (samples != 0).sum(axis=(2, 3)) / 2)
    numpy.testing.assert_array_equal(column["no bidirected edge"], ~(samples == 3).any(axis=(2, 3)))
    numpy.testing.assert_array_equal(column["no directed and no bidirected edge"],
                                     ~((samples == 1) | (samples == 3)).any(axis=(2, 3)))


def test_diagnose():
    draws = numpy.array([[0.0, 1, 0, 1, 1, 0, 1, 0], [1.0, 1, 0, 0, 1, 0, 0, 1]])
    d = mvrcg.diagnose(draws)
    assert d["mean"] == pytest.approx(draws.mean())
    assert d["mcse"] > 0 and d["ess_bulk"] > 0 and d["rhat"] > 0
    constant = mvrcg.diagnose(numpy.ones((2, 8)))
    assert constant["mean"] == 1 and constant["mcse"] is None
    with pytest.raises(ValueError):
        mvrcg.diagnose(numpy.ones(8))


def test_diagnose_finds_the_warm_up():
    # Four chains that start at 10 and fall to a level of 0 after 400 draws: the whole climb is
    # dropped, and of the level after it at most a few per cent (the latest of four chains).
    rng = numpy.random.default_rng(3)
    draws = rng.normal(size=(4, 5000))
    draws[:, :400] += 10.0
    found = mvrcg.diagnose(draws, warmup="auto")
    assert found["warmup_resolved"]
    assert 400 <= found["warmup"] <= 600
    by_hand = mvrcg.diagnose(draws[:, found["warmup"]:])
    for key in ("mean", "mcse", "ess_bulk", "rhat", "iat"):
        assert found[key] == by_hand[key]
    assert mvrcg.diagnose(draws, warmup=400)["mean"] == pytest.approx(draws[:, 400:].mean())
    assert mvrcg.diagnose(draws)["warmup"] == 0
    # Still falling at the end: the end found reaches half of the draws.
    falling = numpy.tile(numpy.arange(1000.0, 0.0, -1.0), (2, 1))
    assert not mvrcg.diagnose(falling, warmup="auto")["warmup_resolved"]
    for wrong in ("Auto", -1, 1.5, 5000):
        with pytest.raises(ValueError):
            mvrcg.diagnose(draws, warmup=wrong)


def test_any_integer_type_and_layout_is_taken_as_its_codes():
    cells = graph(4, [(0, 1, TO), (1, 2, BIDIRECTED), (2, 3, UNDIRECTED)])
    expected = mvrcg.statistics(cells)
    for dtype in (numpy.int16, numpy.int32, numpy.int64):
        numpy.testing.assert_array_equal(mvrcg.statistics(cells.astype(dtype)), expected)
    numpy.testing.assert_array_equal(mvrcg.statistics(cells.tolist()), expected)
    # A strided view: every other node of a graph twice as large.
    large = numpy.zeros((8, 8), dtype=numpy.int8)
    large[::2, ::2] = cells
    numpy.testing.assert_array_equal(mvrcg.statistics(large[::2, ::2]), expected)
    numpy.testing.assert_array_equal(mvrcg.essential_graph_of(large[::2, ::2]),
                                     mvrcg.essential_graph_of(cells))


def with_cell(cells, a, b, code):
    changed = cells.astype(numpy.int64)
    changed[a, b] = code
    return changed


@pytest.mark.parametrize("label, cells, error, message", [
    ("float", numpy.zeros((2, 2)), TypeError, "got float64"),
    ("text", [["0", "1"], ["-1", "0"]], TypeError, "got <U2"),
    ("not an array", {"a": 1}, TypeError, "got object"),
    ("bool", numpy.zeros((2, 2), dtype=bool), TypeError, "got bool"),
    ("uint64", numpy.zeros((2, 2), dtype=numpy.uint64), TypeError, "got uint64"),
    ("one dimension", numpy.zeros(4, dtype=numpy.int8), ValueError, "got shape (4,)"),
    ("not square", numpy.zeros((2, 3), dtype=numpy.int8), ValueError, "got shape (2, 3)"),
    ("three dimensions", numpy.zeros((2, 2, 2), dtype=numpy.int8), ValueError, "got shape (2, 2, 2)"),
    ("code 4", with_cell(graph(3, []), 0, 1, 4), ValueError, "cell [0][1] is 4, not an edge code (-1, 0, 1, 2 or 3)"),
    ("code 2^40", with_cell(graph(3, []), 2, 1, 2**40), ValueError, "cell [2][1] is 1099511627776, not an edge code"),
    ("code -2", with_cell(graph(3, []), 1, 2, -2), ValueError, "cell [1][2] is -2, not an edge code"),
    ("diagonal", with_cell(graph(3, []), 1, 1, 2), ValueError, "diagonal cell [1][1] is 2, expected 0"),
    ("unmatched pair", with_cell(graph(3, [(0, 1, TO)]), 1, 0, 1), ValueError,
     "cell [1][0] is 1 but cell [0][1] is 1, so it must be -1"),
])
@pytest.mark.parametrize("routine", [mvrcg.is_essential_graph, mvrcg.essential_graph_of, mvrcg.to_networkx])
def test_wrong_graphs_are_refused(routine, label, cells, error, message):
    with pytest.raises(error) as raised:
        routine(cells)
    assert message in str(raised.value), label


def test_statistics_name_the_wrong_graph_among_several():
    graphs = numpy.zeros((3, 2, 2), dtype=numpy.int8)
    graphs[2, 0, 1] = 1
    with pytest.raises(ValueError, match=r"^graph 2: cell \[1\]\[0\] is 0 but cell \[0\]\[1\] is 1"):
        mvrcg.statistics(graphs)


def test_to_networkx_carries_the_edge_kinds():
    g = mvrcg.to_networkx(graph(4, [(0, 1, TO), (2, 1, TO), (1, 3, BIDIRECTED), (0, 3, UNDIRECTED)]))
    assert isinstance(g, nx.DiGraph) and not g.is_multigraph()
    assert sorted(g.nodes) == [0, 1, 2, 3] and g.nodes[3]["name"] == "V3"
    assert sorted(g.edges(data="kind")) == [
        (0, 1, "directed"), (0, 3, "undirected"), (1, 3, "bidirected"), (2, 1, "directed")]


def random_graphs(count, seed):
    """Graphs of every code on 0 to 7 nodes, and the chain's own samples."""
    generator = numpy.random.default_rng(seed)
    for _ in range(count):
        n = int(generator.integers(0, 8))
        yield graph(n, [(a, b, int(generator.choice([TO, FROM, UNDIRECTED, BIDIRECTED])))
                        for a in range(n) for b in range(a + 1, n) if generator.random() < 0.5])
    yield from mvrcg.sample(6, 20, 30, seed=seed).samples[0]


def test_from_networkx_gives_back_exactly_what_to_networkx_was_given():
    for cells in random_graphs(200, 7):
        g = mvrcg.to_networkx(cells)
        back = mvrcg.from_networkx(g)
        assert back.dtype == numpy.int8 and back.shape == cells.shape
        assert (back == cells).all(), mvrcg.to_networkx(cells).edges(data="kind")
        # The graph networkx holds is the same graph: one arc per adjacency, by kind.
        assert g.number_of_edges() == int((numpy.triu(cells, 1) != 0).sum())
        assert sum(k == "directed" for *_, k in g.edges(data="kind")) == int((cells == TO).sum())


def test_from_networkx_takes_a_graph_built_by_hand_either_way_round():
    g = nx.DiGraph()
    g.add_nodes_from([2, 0, 1])
    g.add_edge(2, 0, kind="directed")
    g.add_edge(1, 0, kind="bidirected")
    g.add_edge(2, 1, kind="undirected")
    assert (mvrcg.from_networkx(g) == graph(3, [(2, 0, TO), (0, 1, BIDIRECTED), (1, 2, UNDIRECTED)])).all()


def arcs(n, *edges):
    g = nx.DiGraph()
    g.add_nodes_from(range(n))
    for a, b, attributes in edges:
        g.add_edge(a, b, **attributes)
    return g


@pytest.mark.parametrize("label, g, error, message", [
    ("an undirected networkx graph", nx.Graph([(0, 1)]), TypeError, "takes a networkx.DiGraph, not Graph"),
    ("a multigraph", nx.MultiDiGraph([(0, 1)]), TypeError, "takes a networkx.DiGraph, not MultiDiGraph"),
    ("an array", numpy.zeros((2, 2)), TypeError, "not ndarray"),
    ("nodes not from 0", nx.DiGraph([(1, 2)]), ValueError, r"the nodes must be the integers 0 to 1, not \[1, 2\]"),
    ("named nodes", nx.DiGraph([("a", "b")]), ValueError, "the nodes must be the integers 0 to 1"),
    ("no kind", arcs(2, (0, 1, {})), ValueError, r"the arc \(0, 1\) has kind None"),
    ("an unknown kind", arcs(2, (0, 1, {"kind": "arrow"})), ValueError, "has kind 'arrow'"),
    ("two arcs on a pair", arcs(2, (0, 1, {"kind": "directed"}), (1, 0, {"kind": "directed"})), ValueError,
     "nodes 0 and 1 are joined by two arcs"),
    ("a loop", arcs(2, (1, 1, {"kind": "directed"})), ValueError, r"the arc \(1, 1\) is a loop"),
])
def test_from_networkx_refuses_what_is_no_graph_of_the_module(label, g, error, message):
    with pytest.raises(error, match=message):
        mvrcg.from_networkx(g)


@pytest.mark.parametrize("label, edges", [
    ("directed 3-cycle", [(0, 1, TO), (1, 2, TO), (0, 2, FROM)]),
    ("directed then undirected back", [(0, 1, TO), (1, 2, TO), (0, 2, UNDIRECTED)]),
    ("semi-directed through a bidirected edge", [(0, 1, TO), (1, 2, BIDIRECTED), (0, 2, BIDIRECTED)]),
])
def test_the_essential_graph_of_a_graph_with_a_semidirected_cycle_is_refused(label, edges):
    with pytest.raises(ValueError, match=r"^the graph is not a chain graph: it has a semi-directed cycle$"):
        mvrcg.essential_graph_of(graph(3, edges))


def count(svg, kind):
    return svg.count(f'class="edge {kind}"')


@pytest.mark.parametrize("label, cells, counts", [
    ("no nodes", graph(0, []), (0, 0, 0)),
    ("one of each kind", graph(4, [(0, 1, TO), (3, 2, FROM), (1, 2, BIDIRECTED), (0, 3, UNDIRECTED)]), (2, 1, 1)),
    ("a complete bidirected graph", graph(5, [(a, b, BIDIRECTED) for a in range(5) for b in range(a + 1, 5)]),
     (0, 0, 10)),
])
def test_to_svg_draws_each_edge_as_its_kind(label, cells, counts):
    svg = mvrcg.to_svg(cells)
    assert (count(svg, "directed"), count(svg, "undirected"), count(svg, "bidirected")) == counts, label
    assert svg.count('class="node"') == cells.shape[0], label
    assert svg.startswith("<svg xmlns=\"http://www.w3.org/2000/svg\"")


def test_to_svg_is_shown_by_notebooks_and_escapes_its_caption():
    drawing = mvrcg.to_svg(graph(3, [(0, 1, TO)]), caption="chain <0> & more")
    assert isinstance(drawing, str)
    assert drawing._repr_svg_() == str(drawing)
    assert ">chain &lt;0&gt; &amp; more</text>" in drawing
    # A directed edge runs from its tail to its head, whichever cell holds the code.
    assert 'data-a="2" data-b="1"' in mvrcg.to_svg(graph(3, [(1, 2, FROM)]))


def test_to_svg_refuses_what_is_not_a_graph():
    with pytest.raises(ValueError, match="cell"):
        mvrcg.to_svg(numpy.array([[0, 1], [1, 0]]))
    with pytest.raises(ValueError, match="n x n"):
        mvrcg.to_svg(numpy.zeros((2, 3), dtype=numpy.int8))
