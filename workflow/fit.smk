# The fit of the learner to people: a grid of model settings (memory and
# focus means, and a population's standard deviations), each run through the
# battery of experiments with syllex-experiment on every seed set, and judged
# by its likelihood fit's log-likelihood (tau and epsilon fitted per setting
# and seed set; the searched capacities counted in AIC and BIC), averaged
# over the seed sets. The best fixed setting and the best population are then
# compared with the default capacities and the peer models (PARSER, Frank et
# al.'s TP and their resource-limited TP) on a seed set of their own, with
# figures. See workflow/README.md.
#
#   snakemake -s workflow/fit.smk --cores 2 --configfile workflow/examples/fit_frank2010.yaml
#   snakemake -s workflow/fit.smk --configfile C --profile workflow/profiles/slurm
#
# plan (seeds.tsv) -> settings (a group of settings_per_job settings on one
# seed set) -> gather (grid.tsv, best.tsv, models.yaml) -> plot_grid,
# compare -> page (report.html).
import json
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
    batch=r"part\d+of\d+-set\d+",


def job(name):
    """The job's name on a cluster (the Slurm profile gives sbatch params.job):
    every rule that is not local needs one."""
    return lambda wc: name.format(**dict(wc.items()))


localrules: all, plan, gather, page


def targets():
    """Every output of the rules: a killed job's temporary names sit beside
    them, and only there."""
    return ([f"{R}/runs/{batch}.tsv" for batch in BATCHES]
            + [f"{R}/{name}" for name in ("seeds.tsv", "grid.tsv", "best.tsv", "models.yaml",
                                          "report.html", "plots/grid.png", "plots/grid.svg",
                                          "comparison")])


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


# The library reads the definitions and the peer models before any setting
# runs (one learner a condition), and the conditions it counts give the seed
# sets.
rule plan:
    input:
        C["definitions"],
        C["compare"]["definitions"],
    output:
        f"{R}/seeds.tsv",
    params:
        definitions=" ".join(f"--definition {shlex.quote(d)}" for d in C["definitions"]),
        compared=" ".join(f"--compare-definition {shlex.quote(d)}"
                          for d in C["compare"]["definitions"]),
        peers=shlex.quote(json.dumps(C["compare"]["peers"])),
    shell:
        "{PY} {SCRIPTS}/fit_plan.py --bin {C[bin]:q} {params.definitions}"
        " --learners {C[learners]} --seed {C[seed]} --seed-sets {C[seed_sets]}"
        " {params.compared} --compare-learners {C[compare][learners]}"
        " --peers {params.peers} --output {output:q}"


rule settings:
    input:
        C["definitions"],
        seeds=f"{R}/seeds.tsv",
    output:
        f"{R}/runs/{{batch}}.tsv",
    threads: C["threads"]
    params:
        job=job("fit_settings-{batch}"),
        definitions=" ".join(f"--definition {shlex.quote(d)}" for d in C["definitions"]),
        seed_set=lambda wc: f.parse_batch(wc.batch)[2],
        searched=f"{C['searched']['fixed']},{C['searched']['population']}",
        settings=lambda wc: " ".join(f.setting_name(s) for s in f.batch_settings(C, wc.batch)),
    shell:
        "{PY} {SCRIPTS}/fit_settings.py --bin {C[bin]:q} {params.definitions}"
        " --learners {C[learners]} --seeds {input.seeds:q} --seed-set {params.seed_set}"
        " --searched {params.searched} --threads {threads} --output {output:q}"
        " {params.settings}"


rule gather:
    input:
        [f"{R}/runs/{batch}.tsv" for batch in BATCHES],
    output:
        grid=f"{R}/grid.tsv",
        best=f"{R}/best.tsv",
        models=f"{R}/models.yaml",
    params:
        plan=shlex.quote(json.dumps({"default": C["compare"]["default"],
                                     "peers": C["compare"]["peers"],
                                     "tp": C["compare"]["tp"], "searched": C["searched"]})),
    shell:
        "{PY} {SCRIPTS}/fit_gather.py {output.grid:q} {output.best:q} {output.models:q}"
        " {params.plan} {input:q}"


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
        seeds=f"{R}/seeds.tsv",
        definitions=C["compare"]["definitions"],
    output:
        directory(f"{R}/comparison"),
    threads: C["threads"]
    params:
        job=job("fit_compare"),
        definitions=" ".join(f"--definition {shlex.quote(d)}"
                             for d in C["compare"]["definitions"]),
    shell:
        "{PY} {SCRIPTS}/fit_compare.py --bin {C[bin]:q} {params.definitions}"
        " --models {input.models:q} --seeds {input.seeds:q} --bootstrap {C[bootstrap]}"
        " --threads {threads} --output {output:q} {FIGURES}"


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

        atomic.write(output[0], pages.fit_page(R, config, ranked_by="mean_log_likelihood"))
