import subprocess

import numpy
import pytest

import mvrcg
from test_graphs import BIDIRECTED, TO, UNDIRECTED, graph


@pytest.mark.parametrize("form, routine, suffix", [
    ("dot", mvrcg.to_dot, ".dot"), ("ggm", mvrcg.to_ggm, ".ggm.csv")])
def test_to_dot_and_to_ggm_write_what_mvrcg_convert_writes(form, routine, suffix, run_sampler,
                                                           binaries, tmp_path):
    record = run_sampler("--seed", 5, "--chains", 2, "--no-progress", 6, 10, 30)
    samples, facts = mvrcg.read_run(record)
    (tmp_path / form).mkdir()
    subprocess.run([str(binaries / "mvrcg-convert"), "--format", form, str(record), f"{form}/"],
                   cwd=tmp_path, check=True)
    for k, chain in enumerate(facts["chain_ids"]):
        for i in range(samples.shape[1]):
            name = f"essCG.n6.it10{'.chain%d' % chain if chain else ''}.sample{i}{suffix}"
            assert routine(samples[k, i]) == (tmp_path / form / name).read_text(), name


def test_to_ggm_holds_ggms_codes_and_to_dot_the_arrowheads_of_each_kind():
    cells = graph(3, [(0, 1, TO), (1, 2, BIDIRECTED), (0, 2, UNDIRECTED)])
    assert mvrcg.to_ggm(cells) == ",V0,V1,V2\nV0,0,1,10\nV1,0,0,100\nV2,10,100,0\n"
    assert mvrcg.to_dot(cells) == ("digraph sample {\n  0;\n  1;\n  2;\n  0 -> 1;\n"
                                   "  0 -> 2 [dir=none];\n  1 -> 2 [dir=both];\n}\n")
    with pytest.raises(ValueError, match="cell"):
        mvrcg.to_dot(numpy.array([[0, 1], [1, 0]]))
