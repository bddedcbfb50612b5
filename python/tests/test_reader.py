import os
import subprocess

import numpy
import pytest

import mvrcg


def test_iter_run_gives_the_samples_of_read_run_in_order(run_sampler):
    record = run_sampler("--seed", 4, "--chains", 2, 4, 10, 12)
    samples, facts = mvrcg.read_run(record)
    assert samples.shape == (2, 12, 4, 4)
    assert facts["n_vars"] == 4 and facts["its_between_samples"] == 10 and facts["n_samples"] == 12
    seen = list(mvrcg.iter_run(record))
    assert [(c, i) for c, i, _ in seen] == [(c, i) for c in (0, 1) for i in range(12)]
    for c, i, g in seen:
        numpy.testing.assert_array_equal(g, samples[c, i])


def test_the_files_are_found_beside_the_record_from_any_folder(run_sampler, tmp_path):
    record = run_sampler("--seed", 2, 3, 5, 6)
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    before = os.getcwd()
    os.chdir(elsewhere)
    try:
        samples, _ = mvrcg.read_run(os.path.relpath(record, elsewhere))
    finally:
        os.chdir(before)
    numpy.testing.assert_array_equal(samples, mvrcg.sample(3, 5, 6, seed=2).samples)


def test_a_damaged_or_missing_sample_is_refused_with_the_summary_message(run_sampler):
    record = run_sampler("--seed", 2, 3, 5, 6)
    sample = record.parent / "essCG.n3.it5.sample4.eNet"
    sample.write_text("V0,V1,V2\n0,0,0\n0,0,7\n0,0,0\n")
    with pytest.raises(ValueError, match=r"essCG\.n3\.it5\.sample4\.eNet:3: cell \[1\]\[2\] is '7', not an edge code"):
        mvrcg.read_run(record)
    with pytest.raises(ValueError):
        list(mvrcg.iter_run(record))
    sample.unlink()
    with pytest.raises(OSError, match=r"^cannot read .*sample4\.eNet: "):
        mvrcg.read_run(record)


def test_a_bad_record_is_refused(tmp_path):
    bad = tmp_path / "bad.run.json"
    bad.write_text("{}")
    with pytest.raises(ValueError, match=r"^cannot use the run record .*bad\.run\.json: "):
        mvrcg.read_run(bad)
    with pytest.raises(ValueError, match=r"^cannot use the run record "):
        mvrcg.iter_run(tmp_path / "missing.run.json")


@pytest.mark.parametrize("size", [64 * 1024 * 1024 + 1, None])
def test_a_record_larger_than_any_is_refused_before_it_is_read(tmp_path, size):
    big = "/dev/zero"
    if size is not None:
        big = tmp_path / "big.run.json"
        with open(big, "wb") as file:
            file.truncate(size)
    for reader in (mvrcg.read_run, mvrcg.iter_run):
        with pytest.raises(ValueError, match=r"^cannot use the run record .*: it is larger than "
                                             r"64 MiB, more than any run record can be$"):
            reader(big)



@pytest.mark.parametrize("layout", ["files", "stream", "stream.gz"])
def test_every_layout_reads_back_as_the_samples_of_the_seed(run_sampler, layout):
    record = run_sampler("--seed", 8, "--chains", 3, "--layout", layout, 5, 10, 9)
    samples, facts = mvrcg.read_run(record)
    assert facts["layout"] == layout
    numpy.testing.assert_array_equal(samples, mvrcg.sample(5, 10, 9, seed=8, chains=3).samples)
    numpy.testing.assert_array_equal(numpy.array([g for _, _, g in mvrcg.iter_run(record)]),
                                     samples.reshape(-1, 5, 5))


@pytest.mark.parametrize("record, error, message", [
    (None, TypeError, "record must be a path (str or os.PathLike), not NoneType"),
    (b"x.run.json", TypeError, "record must be a path (str or os.PathLike), not bytes"),
    (3, TypeError, "record must be a path (str or os.PathLike), not int"),
    ("a\0b.run.json", ValueError, "record must be a path without NUL bytes"),
])
def test_a_record_that_is_no_path_is_refused(record, error, message):
    for read in (mvrcg.read_run, mvrcg.iter_run):
        with pytest.raises(error) as raised:
            read(record)
        assert str(raised.value) == message


def test_the_whole_message_reaches_python(binaries, tmp_path):
    # A savePath of bytes that are not UTF-8 comes back in the message as escapes, with the
    # rest of the message after them, under the exception that the reader raised.
    subprocess.run([os.fsencode(binaries / "mvrcg-sampler"), b"--seed", b"2", b"3", b"5", b"4", b"odd\xff-"],
                   cwd=tmp_path, check=True, stdout=subprocess.DEVNULL)
    record = tmp_path / os.fsdecode(b"odd\xff-essCG.n3.it5.run.json")
    (tmp_path / os.fsdecode(b"odd\xff-essCG.n3.it5.sample3.eNet")).unlink()
    os.rename(record, tmp_path / "odd.run.json")
    with pytest.raises(OSError) as raised:
        mvrcg.read_run(tmp_path / "odd.run.json")
    assert str(raised.value).endswith("odd\\xff-essCG.n3.it5.sample3.eNet: No such file or directory"), str(raised.value)


def test_to_svg_draws_as_the_report_page_of_mvrcg_summary(run_sampler, binaries, tmp_path):
    record = run_sampler("--seed", 11, "--chains", 2, 6, 30, 50)
    page = tmp_path / "page.html"
    subprocess.run([str(binaries / "mvrcg-summary"), "--html", str(page), "--record", str(record)],
                   check=True, stdout=subprocess.DEVNULL)
    html = page.read_text()
    samples, _ = mvrcg.read_run(record)
    for chain in range(2):
        figure = html.index(f'<figure class="graph" data-chain="{chain}" data-sample="49">')
        start = html.index("<svg", figure)
        drawing = html[start:html.index("</svg>", start) + len("</svg>\n")]
        assert drawing == mvrcg.to_svg(samples[chain, -1], caption=f"chain {chain}, sample 49")
