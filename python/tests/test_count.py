import subprocess

import numpy
import pytest

import mvrcg


def test_restricted_sample_gives_the_sampler_files_of_the_same_bounds(run_sampler):
    record = run_sampler("--seed", 3, "--max-edges", 3, "--max-bidirected", 0, 5, 10, 40)
    run = mvrcg.sample(5, 10, 40, seed=3, max_edges=3, max_bidirected=0)
    read, facts = mvrcg.read_run(record)
    numpy.testing.assert_array_equal(run.samples, read)
    # Every sample within the bounds: at most three adjacent pairs, none bidirected.
    cells = run.samples[0]
    assert ((cells != 0).sum(axis=(1, 2)) <= 6).all()
    assert not (cells == 3).any()
    assert ((cells != 0).sum(axis=(1, 2)) > 0).any()


def test_bounds_that_cut_the_empty_graph_off_are_refused():
    with pytest.raises(ValueError) as raised:
        mvrcg.sample(5, 1, 1, seed=1, max_undirected=1)
    assert "cannot reach from the empty graph" in str(raised.value)
    with pytest.raises(ValueError):
        mvrcg.sample(5, 1, 1, seed=1, max_edges=-1)


def test_count_is_the_programs_estimate(binaries):
    result = mvrcg.count(4, seed=5, threads=2, rel_error=0.1)
    printed = subprocess.run(
        [str(binaries / "mvrcg-count"), "--seed", "5", "--threads", "2", "--rel-error", "0.1", "4"],
        check=True, capture_output=True, text=True).stdout
    assert f"estimate: {result['estimate']:.6g}\n" in printed
    low, high = result["interval"]
    assert low < result["estimate"] < high
    assert result["base_size"] == 34 and result["chain_graphs"] == 1688
    assert [level["subset"] for level in result["levels"]][-1] == "--max-edges 2"


def test_count_of_a_share_and_its_errors():
    share = mvrcg.count(4, threads=2, rel_error=0.1, share="no_bidirected")
    assert 0 < share["estimate"] < 1 and "base_size" not in share
    with pytest.raises(ValueError):
        mvrcg.count(4, share="everything")
    for wrong_value in (1.5, 0.0, 1e-300):
        with pytest.raises(ValueError):
            mvrcg.count(4, rel_error=wrong_value)
    for wrong_type in ("0.1", b"0.1", True, None):
        with pytest.raises(TypeError):
            mvrcg.count(4, rel_error=wrong_type)


def test_exact_counts_have_no_error():
    for n, exact in ((0, 1), (1, 1), (2, 2)):
        result = mvrcg.count(n, threads=1)
        assert (result["estimate"], result["standard_error"], result["levels"]) == (exact, 0, [])
