"""Runs the comparison: the models of models.yaml on the comparison's
definitions, on the seed set seeds.tsv plans for it (one no setting was
chosen on), with syllex-experiment's tables, figures and report.html in DIR.

Usage: fit_compare.py --bin B --definition D... --models YAML --seeds TSV
                      --bootstrap B --threads T --output DIR [FIGURE OPTIONS]
"""
import argparse
import sys

import fit_workflow as f
import scratch


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", default="")
    parser.add_argument("--definition", action="append", required=True)
    parser.add_argument("--models", required=True)
    parser.add_argument("--seeds", required=True)
    parser.add_argument("--bootstrap", type=int, default=1000)
    parser.add_argument("--threads", type=int, default=1)
    parser.add_argument("--output", required=True)
    args, figures = parser.parse_known_args()
    seeds = f.read_seeds(args.seeds)["compare"]
    command = [f.tool({"bin": args.bin}, "syllex-experiment"), *args.definition,
               "--models", args.models, "--learners", seeds["learners"], "--seed", seeds["seed"],
               "--bootstrap", str(args.bootstrap), "--threads", str(args.threads), *figures,
               "--quiet", "--output", args.output]
    try:
        scratch.run(command)
    except RuntimeError as error:
        sys.exit(f"fit_compare.py: {error}")


if __name__ == "__main__":
    main()
