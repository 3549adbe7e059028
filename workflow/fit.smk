# The fit of the learner to people: a grid of model settings (memory and
# focus means, and a population's standard deviations), each run through the
# battery of experiments with syllex-experiment; the best setting (the
# highest mean r over the percent-correct experiments, the lower mean RMSE to
# break a tie) is then compared with the default capacities and the TP
# models on a battery of its own, with figures. See workflow/README.md.
#
#   snakemake -s workflow/fit.smk --cores 2 --configfile workflow/examples/fit_frank2010.yaml
#   snakemake -s workflow/fit.smk --configfile C --profile workflow/profiles/slurm
#
# settings (groups of settings_per_job settings) -> gather (grid.tsv,
# best.tsv, models.yaml) -> plot_grid, compare -> page (report.html).
import os
import shlex
import sys

sys.path.insert(0, os.path.join(workflow.basedir, "scripts"))
import checks
import fit_workflow as f
import scratch
import syllex_path

try:
    C = f.normalize(config)
    f.check_fit_commands(C)
except checks.ConfigError as error:
    raise WorkflowError(f"configuration: {error}")

PY = shlex.quote(sys.executable)
SCRIPTS = os.path.join(workflow.basedir, "scripts")
# The package syllex's figures and report, from the source tree.
PAGES = shlex.quote(syllex_path.FOLDER)
FIGURES = " ".join(shlex.quote(option) for option in C["figures"])
R = C["results"]
BATCHES = f.batches(C)


wildcard_constraints:
    batch=r"part\d+of\d+",


def job(name):
    """The job's name on a cluster (the Slurm profile gives sbatch params.job):
    every rule that is not local needs one."""
    return lambda wc: name.format(**dict(wc.items()))


localrules: all, gather, page


def targets():
    """Every output of the rules: a killed job's temporary names sit beside
    them, and only there."""
    return ([f"{R}/runs/{batch}.tsv" for batch in BATCHES]
            + [f"{R}/{name}" for name in ("grid.tsv", "best.tsv", "models.yaml", "report.html",
                                          "plots/grid.png", "plots/grid.svg", "comparison")])


# A job killed hard (Slurm's time limit, kill -9) leaves its temporary file
# or folder beside its target; no job runs yet, so such a name is a
# leftover. Nothing else is touched.
onstart:
    for path in scratch.remove_leftovers(targets()):
        print(f"removed {path}, left by a job that was killed", file=sys.stderr)


rule all:
    input:
        f"{R}/grid.tsv",
        f"{R}/best.tsv",
        f"{R}/plots/grid.png",
        f"{R}/comparison",
        f"{R}/report.html",


rule settings:
    input:
        C["definitions"],
    output:
        f"{R}/runs/{{batch}}.tsv",
    threads: C["threads"]
    params:
        job=job("fit_settings-{batch}"),
        definitions=" ".join(f"--definition {shlex.quote(d)}" for d in C["definitions"]),
        settings=lambda wc: " ".join(f.setting_name(s) for s in f.batch_settings(C, wc.batch)),
    shell:
        "{PY} {SCRIPTS}/fit_settings.py --bin {C[bin]:q} {params.definitions}"
        " --learners {C[learners]} --seed {C[seed]} --bootstrap {C[bootstrap]}"
        " --threads {threads} --output {output:q} {params.settings}"


rule gather:
    input:
        [f"{R}/runs/{batch}.tsv" for batch in BATCHES],
    output:
        grid=f"{R}/grid.tsv",
        best=f"{R}/best.tsv",
        models=f"{R}/models.yaml",
    params:
        default=" ".join(f.number(x) for x in C["compare"]["default"]),
        tp=",".join(C["compare"]["tp"]) or "-",
    shell:
        "{PY} {SCRIPTS}/fit_gather.py {output.grid:q} {output.best:q} {output.models:q}"
        " {params.default} {params.tp} {input:q}"


rule plot_grid:
    input:
        grid=f"{R}/grid.tsv",
        best=f"{R}/best.tsv",
    output:
        f"{R}/plots/grid.png",
        f"{R}/plots/grid.svg",
    params:
        job=job("fit_plot_grid"),
    shell:
        "{PY} {PAGES}/figures.py fit {input.grid:q} {input.best:q} {R}/plots {FIGURES}"


rule compare:
    input:
        models=f"{R}/models.yaml",
        definitions=C["compare"]["definitions"],
    output:
        directory(f"{R}/comparison"),
    threads: C["threads"]
    params:
        job=job("fit_compare"),
        tool=shlex.quote(checks.tool(C, "syllex-experiment")),
        definitions=" ".join(shlex.quote(d) for d in C["compare"]["definitions"]),
    shell:
        "{params.tool} {params.definitions} --models {input.models:q}"
        " --learners {C[compare][learners]} --seed {C[seed]} --bootstrap {C[bootstrap]}"
        " --threads {threads} {FIGURES} --quiet --output {output:q} > /dev/null"


# One page of it all: the configuration, the best settings, the grid and the
# comparison (whose own page syllex-experiment wrote).
rule page:
    input:
        grid=f"{R}/grid.tsv",
        best=f"{R}/best.tsv",
        plots=[f"{R}/plots/grid.png", f"{R}/plots/grid.svg"],
        comparison=f"{R}/comparison",
    output:
        f"{R}/report.html",
    run:
        import atomic
        import report as pages

        atomic.write(output[0], pages.fit_page(R, config, ranked_by="mean_r"))
