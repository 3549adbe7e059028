"""The fit's seeds, after the library has read what it will run: the fit's
definitions (they must name participants: the fit is a likelihood) and the
comparison's definitions with the peer models, each run at one learner a
condition. Writes seeds.tsv, whole or not at all:

  run        set1 ... setK (the fit's seed sets), compare
  seed       the first learner's seed: set k starts at S + (k - 1) C N and the
             comparison at S + K C N, C the conditions and N the learners a
             condition, so no learner's seed is used twice
  learners   N a condition
  conditions C
  last_seed  the run's last learner's seed

Usage: fit_plan.py --bin B --definition D... --learners N --seed S
                   --seed-sets K --compare-definition D... --compare-learners N
                   --peers JSON --output TSV
"""
import argparse
import json
import os
import shutil

import fit_workflow as f
import scratch


def conditions_of(command, folder, label):
    """Runs the battery at one learner a condition; its conditions' count."""
    out = os.path.join(folder, label)
    try:
        scratch.run(command + ["--learners", "1", "--bootstrap", "1", "--threads", "1",
                               "--no-figures", "--no-report", "--quiet", "--output", out])
    except RuntimeError as error:
        raise SystemExit(f"fit_plan.py: the {label} cannot run: {error}") from None
    rows = scratch.read_tsv(os.path.join(out, "conditions.tsv"))
    models = {row["model"] for row in rows}
    return out, len(rows) // len(models)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", default="")
    parser.add_argument("--definition", action="append", required=True)
    parser.add_argument("--learners", type=int, required=True)
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--seed-sets", type=int, required=True)
    parser.add_argument("--compare-definition", action="append", required=True)
    parser.add_argument("--compare-learners", type=int, required=True)
    parser.add_argument("--peers", required=True, help="the peer models, a JSON list")
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    experiment = f.tool({"bin": args.bin}, "syllex-experiment")
    folder = scratch.temporary_folder(args.output)
    try:
        out, conditions = conditions_of([experiment, *args.definition, "--model", "tp"], folder,
                                        "fit's definitions")
        joint = [row for row in scratch.read_tsv(os.path.join(out, "fit.tsv"))
                 if row["kind"] != "reference" and row["experiment"] == "*"]
        if not joint:
            raise SystemExit("fit_plan.py: the fit's definitions name no participants: a "
                             "likelihood fit needs people one by one (participants: in a "
                             "percent-correct experiment; experiments/README.md)")
        peers = json.loads(args.peers)
        if peers:
            models = os.path.join(folder, "peers.yaml")
            scratch.write(models, f.models_yaml(peers))
            # Model i of the peers is on line i + 1 of peers.yaml.
            command = [experiment, *args.compare_definition, "--models", models]
        else:
            command = [experiment, *args.compare_definition, "--model", "tp"]
        _, compared = conditions_of(command, folder, "comparison (peer model i on line i + 1)")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    span = conditions * args.learners
    rows = [(f"set{k}", args.seed + (k - 1) * span, args.learners, conditions)
            for k in range(1, args.seed_sets + 1)]
    rows.append(("compare", args.seed + args.seed_sets * span, args.compare_learners, compared))
    last = rows[-1][1] + compared * args.compare_learners - 1
    if last >= f.SEED_LIMIT:
        raise SystemExit(f"fit_plan.py: the seeds would run past 2^64 - 1 (to {last}); "
                         "give a smaller seed")
    lines = ["run\tseed\tlearners\tconditions\tlast_seed"]
    lines += [f"{run}\t{seed}\t{n}\t{c}\t{seed + c * n - 1}" for run, seed, n, c in rows]
    scratch.write(args.output, "\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
