import json
import os
import subprocess
import sys
import threading

import numpy
import pytest

import mvrcg


def read_matrix_file(path):
    """A sample file parsed here on its own: the header V0,...,V(n-1), then n rows of codes."""
    lines = path.read_text().splitlines()
    n = len(lines) - 1
    assert lines[0] == ",".join(f"V{v}" for v in range(n))
    return numpy.array([[int(c) for c in line.split(",")] for line in lines[1:]], dtype=numpy.int8).reshape(n, n)


def test_sample_gives_the_sampler_files_of_the_same_seed(run_sampler):
    record = run_sampler("--seed", 7, "--chains", 3, 5, 20, 30)
    run = mvrcg.sample(5, 20, 30, seed=7, chains=3)
    assert run.samples.shape == (3, 30, 5, 5) and run.samples.dtype == numpy.int8
    # Chain 0 keeps the historical file names.
    for i in range(30):
        expected = read_matrix_file(record.parent / f"essCG.n5.it20.sample{i}.eNet")
        numpy.testing.assert_array_equal(run.samples[0, i], expected, err_msg=f"sample {i}")
    read, facts = mvrcg.read_run(record)
    numpy.testing.assert_array_equal(run.samples, read)
    stored = json.loads(record.read_text())
    assert run.seed == 7 == facts["seed"]
    assert run.chain_ids == [0, 1, 2] == facts["chain_ids"]
    assert run.chain_seeds == facts["chain_seeds"]
    assert run.accepted == facts["accepted"] and run.proposed == facts["proposed"] == [600] * 3
    assert stored["chains"][1]["seed"] == run.chain_seeds[1]
    # Chains that move at all: each accepted some proposals, and their samples differ.
    assert all(0 < a < 600 for a in run.accepted)
    assert not numpy.array_equal(run.samples[0], run.samples[1])


def test_target_ess_plans_the_run_as_the_sampler_does(run_sampler):
    # Five nodes, a small target: the run stops at a check before n_samples, with the samples and
    # the decision of mvrcg-sampler --target-ess of the same seed.
    record = run_sampler("--seed", 3, "--chains", 2, "--target-ess", 300, 5, 10, 100000)
    run = mvrcg.sample(5, 10, 100000, seed=3, chains=2, target_ess=300)
    target = run.target
    assert target["reached"] and target["target_ess"] == 300
    assert target["samples"] < 100000 and run.samples.shape == (2, target["samples"], 5, 5)
    assert target["least_ess"] >= 300 and target["largest_rhat"] <= 1.01
    stored = json.loads(record.read_text())["targetEss"]
    assert (stored["checkedAt"], stored["warmup"], stored["thin"], stored["kept"]) == (
        target["samples"], target["warmup"], target["thin"], target["kept"])
    read, _ = mvrcg.read_run(record)
    numpy.testing.assert_array_equal(run.samples, read)
    # The kept samples are worth the target in every statistic.
    kept = mvrcg.statistics(run.samples[:, target["warmup"]::target["thin"]])
    for s in range(len(mvrcg.STATISTICS)):
        assert mvrcg.diagnose(kept[:, :, s])["ess_bulk"] >= 300
    assert mvrcg.sample(5, 10, 50, seed=3, target_ess=10 ** 6).target["reached"] is False


def test_kernel_gives_the_sampler_files_of_the_same_kernel(run_sampler):
    record = run_sampler("--seed", 4, "--chains", 2, "--kernel", "mixed", 5, 20, 40)
    read, _ = mvrcg.read_run(record)
    mixed = mvrcg.sample(5, 20, 40, seed=4, chains=2, kernel="mixed")
    numpy.testing.assert_array_equal(mixed.samples, read)
    local = mvrcg.sample(5, 20, 40, seed=4, chains=2)
    assert not numpy.array_equal(local.samples, mixed.samples)
    numpy.testing.assert_array_equal(local.samples, mvrcg.sample(5, 20, 40, seed=4, chains=2, kernel="local").samples)
    with pytest.raises(ValueError, match='kernel takes "local", "mixed" or "component", not "fast"'):
        mvrcg.sample(5, 20, 40, seed=4, kernel="fast")
@pytest.mark.parametrize("generator", ["philox", "rand"])
def test_each_generator_gives_the_sampler_files_of_its_runs(run_sampler, generator):
    record = run_sampler("--generator", generator, "--seed", 5, "--chains", 2, 5, 10, 20)
    run = mvrcg.sample(5, 10, 20, seed=5, chains=2, generator=generator)
    read, facts = mvrcg.read_run(record)
    numpy.testing.assert_array_equal(run.samples, read)
    assert run.generator == generator == facts["generator"] == json.loads(record.read_text())["generator"]
    assert run.accepted == facts["accepted"]


def test_the_default_generator_is_philox_and_differs_from_rand():
    default = mvrcg.sample(5, 10, 20, seed=5)
    assert default.generator == "philox"
    numpy.testing.assert_array_equal(default.samples, mvrcg.sample(5, 10, 20, seed=5, generator="philox").samples)
    assert not numpy.array_equal(default.samples, mvrcg.sample(5, 10, 20, seed=5, generator="rand").samples)


def test_a_chain_is_the_same_alone_and_in_its_family():
    family = mvrcg.sample(6, 15, 20, seed=11, chains=4)
    alone = mvrcg.sample(6, 15, 20, seed=11, chains=1, first_chain_id=2)
    numpy.testing.assert_array_equal(alone.samples[0], family.samples[2])
    assert alone.chain_seeds == family.chain_seeds[2:3]
    assert alone.accepted == family.accepted[2:3]


def test_every_sample_is_an_essential_graph():
    run = mvrcg.sample(5, 10, 40, seed=3, chains=2)
    assert all(mvrcg.is_essential_graph(g) for g in run.samples.reshape(-1, 5, 5))


def test_without_a_seed_the_clock_seed_is_returned_and_repeats_the_run():
    run = mvrcg.sample(4, 10, 5)
    again = mvrcg.sample(4, 10, 5, seed=run.seed)
    numpy.testing.assert_array_equal(run.samples, again.samples)


def test_empty_shapes():
    assert mvrcg.sample(0, 10, 3, seed=1).samples.shape == (1, 3, 0, 0)
    none = mvrcg.sample(5, 10, 0, seed=1, chains=2)
    assert none.samples.shape == (2, 0, 5, 5) and none.proposed == [0, 0]


def test_threads_of_different_node_counts_give_the_arrays_of_each_alone():
    expected = {n: mvrcg.sample(n, 20, 30, seed=n).samples for n in (3, 6, 9)}
    results = {}

    def work(n):
        results[n] = [mvrcg.sample(n, 20, 30, seed=n).samples for _ in range(5)]

    threads = [threading.Thread(target=work, args=(n,)) for n in expected]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for n, runs in results.items():
        for r in runs:
            numpy.testing.assert_array_equal(r, expected[n])


def test_threads_of_different_node_counts_sample_at_the_same_time():
    # Long enough calls that both are under way together wherever the threads are scheduled.
    arguments = {6: (6, 20000, 100), 9: (9, 20000, 100)}
    alone = {n: mvrcg.sample(*a, seed=n) for n, a in arguments.items()}
    together = {}
    start = threading.Barrier(len(arguments))

    def work(n):
        start.wait()
        together[n] = mvrcg.sample(*arguments[n], seed=n)

    threads = [threading.Thread(target=work, args=(n,)) for n in arguments]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for n in arguments:
        numpy.testing.assert_array_equal(together[n].samples, alone[n].samples)
        assert together[n].accepted == alone[n].accepted
    # The moments are taken inside each call, after it has released the GIL: calls that took
    # turns would have one finish before the other starts.
    six, nine = together[6], together[9]
    assert six.started < six.finished and nine.started < nine.finished
    assert six.started < nine.finished and nine.started < six.finished


@pytest.mark.parametrize("arguments, error, message", [
    (dict(n=-1), ValueError, "n_vars must not be negative, got -1"),
    (dict(its_between_samples=-5), ValueError, "its_between_samples takes an integer from 0 to 2147483647, not -5"),
    (dict(n_samples=2**31), ValueError, "n_samples takes an integer from 0 to 2147483647, not 2147483648"),
    (dict(chains=0), ValueError, "chains takes an integer from 1 to 4096, not 0"),
    (dict(seed=2**32), ValueError, "seed takes an integer from 0 to 4294967295, not 4294967296"),
    (dict(first_chain_id=2**32 - 1, chains=2), ValueError, "first_chain_id takes an integer from 0 to 4294967294"),
    (dict(n=200000, n_samples=100000), MemoryError, "more than the"),
    (dict(generator="mt19937"), ValueError, "generator must be philox or rand, got 'mt19937'"),
    (dict(n=200000, n_samples=1, chains=1), MemoryError, "the samples of 1 chain x 1 sample on 200000 nodes need "),
    (dict(n=True), TypeError, "n must be an integer, not bool"),
    (dict(its_between_samples=False), TypeError, "its_between_samples must be an integer, not bool"),
    (dict(n_samples=2.0), TypeError, "n_samples must be an integer, not float"),
    (dict(chains="2"), TypeError, "chains must be an integer, not str"),
    (dict(seed=True), TypeError, "seed must be an integer, not bool"),
    (dict(first_chain_id=None), TypeError, "first_chain_id must be an integer, not NoneType"),
    (dict(target_ess=0), ValueError, "target_ess takes an integer from 1 to 100000000, not 0"),
])
def test_refused_arguments(arguments, error, message):
    given = dict(n=4, its_between_samples=10, n_samples=5, seed=1)
    given.update(arguments)
    with pytest.raises(error) as raised:
        mvrcg.sample(**given)
    assert message in str(raised.value)


def test_an_integer_of_numpy_is_an_integer():
    numpy.testing.assert_array_equal(mvrcg.sample(numpy.int64(4), numpy.int8(10), 5, seed=numpy.uint32(1)).samples,
                                     mvrcg.sample(4, 10, 5, seed=1).samples)


def test_an_allocation_that_fails_raises_memory_error():
    # Under a limit of the address space the check against the machine's memory passes, but the
    # 64-bit copy of the codes cannot be had: numpy's own MemoryError, not a message of a null
    # pointer.
    script = (
        "import resource, numpy, mvrcg\n"
        "cells = numpy.zeros((16000, 16000), dtype=numpy.int8)\n"
        "resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))\n"
        "for routine in (mvrcg.statistics, mvrcg.is_essential_graph, mvrcg.essential_graph_of):\n"
        "    try:\n"
        "        routine(cells)\n"
        "    except Exception as error:\n"
        "        print(type(error).__name__, error)\n")
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                          env={**os.environ, "ASAN_OPTIONS": "detect_leaks=0:allocator_may_return_null=1"})
    lines = done.stdout.splitlines()
    assert len(lines) == 3, done.stdout + done.stderr
    for line in lines:
        assert line.startswith("MemoryError ") and "nullptr" not in line, line
