"""The package's pure-Python modules: report.html's page, the figures, the
progress bars, definitions by name and the library's names."""
import math
import pathlib
import re
import shutil

import pytest

import syllex
from syllex import figures, progress, report, tables
from conftest import DATA, SOURCE

REPORT = DATA / "report"


@pytest.mark.parametrize("field, shown", [
    # 3 significant digits, no exponent between 1e-4 and 1e9; whole numbers,
    # NA, inf and text as they are.
    ("91.400000000000006", "91.4"), ("0.35531988841552059", "0.355"),
    ("30.20761493398643", "30.2"), ("1234.5", "1230"), ("-0.079834", "-0.0798"),
    ("0.000123456", "0.000123"), ("99.96", "100"), ("0.0", "0"), ("1e-07", "1e-07"),
    ("123456789012.5", "1.23e+11"), ("12", "12"), ("-3", "-3"), ("NA", "NA"), ("inf", "inf"),
    ("-inf", "-inf"), ("tp ftp", "tp ftp"), ("", ""),
])
def test_numbers_are_rounded_for_reading(field, shown):
    assert report.rounded(field) == shown


def test_the_page_of_a_run(tmp_path):
    # Tables as syllex-experiment writes them, one unknown to the page, a
    # title with markup and a byte that is not UTF-8, a citation with a
    # surrogate escape (the library's JSON for such a byte); no figure.
    folder = tmp_path / "run"
    shutil.copytree(REPORT, folder)
    assert report.main(["experiment", str(folder), "--run", str(folder / "run.json")]) == 0
    page = (folder / "report.html").read_text(encoding="utf-8")
    assert page == (DATA / "report.html").read_text(encoding="utf-8")
    assert "<title>syllex-experiment: len, inf</title>" in page
    assert "Costs in $ &lt;b&gt;&amp;amp;&lt;/b&gt; \ufffd" in page
    assert "Another \ufffd (1999)" in page
    # Every table of a TSV, its numbers rounded with the exact ones kept.
    assert re.findall(r'data-source="([a-z_.]+)"', page) == [
        "comparison.tsv", "fit.tsv", "conditions.tsv", "conditions.tsv", "by_length.tsv"]
    assert '<td class="number" data-exact="56.700000000000003">56.7</td>' in page
    assert '<td class="number" data-exact="0.000123456">0.000123</td>' in page
    assert page.count('<p class="note">No figure drawn.</p>') == 2
    # Fetches nothing: no link or source that is not a data URI or a file beside it.
    assert not re.search(r'(src|href)="(?!data:)[a-z]+:', page)
    assert "default-src 'none'" in page


def test_the_page_leaves_out_what_is_not_there(tmp_path):
    folder = tmp_path / "run"
    shutil.copytree(REPORT, folder)
    (folder / "fit.tsv").unlink()
    (folder / "by_length.tsv").unlink()
    page = report.experiment_page(str(folder))
    assert "<h2>Fit</h2>" not in page and "fit.tsv" not in page
    assert "<li>learner m=150 f=25</li>" in page  # the models, from the tables alone


def tables_of(folder):
    return {name: tables.read(folder / f"{name}.tsv")
            for name in ("experiments", "conditions", "learners", "fit")}


def test_figures_draw_what_the_tables_hold(tmp_path):
    # One learner a condition: no standard error, no predictive interval;
    # columns the figures could use and do not find are left out.
    folder = tmp_path / "run"
    shutil.copytree(REPORT, folder)
    (folder / "learners.tsv").write_text("model\texperiment\tcondition\tseed\n")
    assert figures.experiment_figures(str(folder), figures.Style((4, 3), 50)) == ["len", "inf"]
    svg = (folder / "len.svg").read_text()
    # Texts as written: the $ no math, the markup no markup.
    assert "<!-- Costs in $ &lt;b&gt;&amp;amp;&lt;/b&gt; \ufffd -->" in svg
    assert (folder / "len.png").read_bytes()[16:24] == bytes([0, 0, 0, 200, 0, 0, 0, 150])
    # The same tables, the same SVG: a figure's file does not change from run to run.
    read = tables_of(folder)
    again = figures.render(figures.percent_figure(
        read["experiments"].rows[0], read["conditions"], read["learners"], read["fit"],
        style=figures.Style((4, 3), 50)), "svg")
    assert again == (folder / "len.svg").read_bytes()


def test_the_predictive_interval_is_that_of_a_sample_of_people():
    # Learners at chance or at ceiling, half each: the mean of 12 of them
    # lies between 50 and 100, its 95% range about 50 + 50 (6 +- 1.96
    # sqrt(3)) / 12, 64 to 86.
    low, high = figures.predictive_interval([50.0, 100.0] * 50, 12, seed=1)
    assert 60 <= low <= 67 and 83 <= high <= 90
    assert all(math.isnan(x) for x in figures.predictive_interval([75.0], 12, seed=1))
    assert figures.paired_d([1.0, 1.0, 1.0]) == math.inf


def test_progress_shows_only_where_asked(capsys):
    pytest.importorskip("tqdm")
    with progress.reporting(None, "learners"):
        assert progress.current() is None  # standard error is not a terminal here
    with progress.reporting(False, "learners"):
        assert progress.current() is None
    with progress.reporting(True, "learners"):
        bar = progress.current()
        bar(3, 12)
        bar(12, 12)
    assert progress.current() is None
    assert "/12 [" in capsys.readouterr().err  # the bar, gone at the end


def test_experiment_shows_its_progress_when_asked(capfd):
    pytest.importorskip("tqdm")
    syllex.experiment("saffran1996", model="tp", learners=2, progress=True)
    assert "learners" in capfd.readouterr().err
    syllex.experiment("saffran1996", model="tp", learners=2)
    assert capfd.readouterr().err == ""


def test_shipped_definitions_by_name():
    assert syllex.shipped_experiments() == ["aslin1998", "frank2010", "saffran1996"]
    by_name = syllex.experiment("saffran1996", model="tp", learners=2, threads=1)
    by_path = syllex.experiment(SOURCE / "experiments" / "saffran1996.yaml", model="tp",
                                learners=2, threads=1)
    assert by_name.learners.equals(by_path.learners)
    both = syllex.experiment(["saffran1996", pathlib.Path(SOURCE / "experiments" /
                                                          "aslin1998.yaml")], model="tp",
                             learners=1)
    assert list(both.experiments["experiment"]) == ["saffran1996_exp1", "saffran1996_exp2",
                                                    "aslin1998"]
    with pytest.raises(ValueError, match=r"^frnk2010: no shipped experiment definition of that "
                                         r"name \(shipped: aslin1998, frank2010, saffran1996\)"):
        syllex.experiment("frnk2010")


def test_the_library_s_names():
    assert syllex.score_names() == [f"{kind}_{measure}"
                                    for kind in ("token", "type", "boundary_all",
                                                 "boundary_noedge")
                                    for measure in ("precision", "recall", "fscore")] + [
                                        "adjusted_rand_index"]
    assert syllex.choices("measure") == ["ftp", "btp", "mi"]
    assert syllex.choices("threshold") == ["relative", "absolute"]
    assert syllex.choices("segmentation") == ["online", "final"]
