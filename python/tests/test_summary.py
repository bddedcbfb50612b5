import subprocess

import numpy
import pytest

import mvrcg


def test_summary_holds_the_diagnostics_of_every_statistic():
    run = mvrcg.sample(5, 20, 300, seed=4, chains=3)
    table = run.summary(warmup=50)
    values = mvrcg.statistics(run.samples)
    assert [row["statistic"] for row in table.rows] == list(mvrcg.STATISTICS)
    for k, row in enumerate(table.rows):
        expected = mvrcg.diagnose(values[..., k], 50)
        assert {c: row[c] for c in mvrcg.Summary.COLUMNS[1:]} == {c: expected[c] for c in mvrcg.Summary.COLUMNS[1:]}
    assert table.chains == 3 and table.samples == 300 and table.nodes == 5 and table.warmup == 50


def test_a_notebook_shows_a_run_as_its_summary_table():
    run = mvrcg.sample(4, 10, 100, seed=2, chains=2)
    page = run._repr_html_()
    assert page.startswith('<table class="mvrcg-summary"><caption>2 chains, 100 samples per chain, graphs on 4 nodes; seed 2, philox, acceptance ')
    assert page.count("<tr>") == 1 + len(mvrcg.STATISTICS)
    assert page.count("<td") == len(mvrcg.STATISTICS) * len(mvrcg.Summary.COLUMNS)
    for name in mvrcg.STATISTICS:
        assert f">{name}</td>" in page
    text = str(run.summary()).splitlines()
    assert text[1].split() == list(mvrcg.Summary.COLUMNS)
    assert len(text) == 2 + len(mvrcg.STATISTICS)


def test_summary_escapes_its_caption_and_shows_what_is_undefined():
    # One chain of a constant statistic: R-hat is undefined.
    table = mvrcg.summary(numpy.zeros((1, 20, 3, 3), dtype=numpy.int8), caption="<run> & co")
    page = table._repr_html_()
    assert "&lt;run&gt; &amp; co" in page and "<run>" not in page
    assert table.rows[0]["rhat"] is None and ">-</td>" in page


def test_summary_refuses_what_is_no_run_and_drops_the_warmup_found():
    with pytest.raises(ValueError, match="chains x samples x n x n"):
        mvrcg.summary(numpy.zeros((3, 3), dtype=numpy.int8))
    run = mvrcg.sample(5, 1, 400, seed=3, chains=2)
    found = max(mvrcg.diagnose(mvrcg.statistics(run.samples)[..., k], "auto")["warmup"]
                for k in range(len(mvrcg.STATISTICS)))
    assert run.summary("auto").warmup == found


def test_the_summary_of_a_run_read_back_has_the_means_of_mvrcg_summary(run_sampler, binaries, tmp_path):
    record = run_sampler("--seed", 6, "--chains", 2, "--no-progress", 5, 30, 200)
    samples, facts = mvrcg.read_run(record)
    table = mvrcg.summary(samples)
    printed = subprocess.run([str(binaries / "mvrcg-summary"), "--chains", "2", "5", "30", "200", "out/"],
                             cwd=tmp_path, check=True, capture_output=True, text=True).stdout
    for row in table.rows:
        (line,) = [l for l in printed.splitlines() if l.startswith(row["statistic"] + " ")]
        mean, mcse = line[len(row["statistic"]):].split()[:2]
        assert (mean, mcse) == (f"{row['mean']:.4g}", f"{row['mcse']:.4g}"), row["statistic"]
