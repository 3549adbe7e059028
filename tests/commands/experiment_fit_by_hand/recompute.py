"""Recomputes every model's log-likelihood in fit.tsv from learners.tsv and
the participant table alone: a kept person with k right answers of n has
likelihood mean_j C(n, k) a_j^k (1 - a_j)^(n - k) over the condition's
learners' accuracies a_j (accuracy for the joint fit, held_out_accuracy for
the experiment held out), and an experiment's log-likelihood sums the logs.

Usage: recompute.py DIR PEOPLE.tsv EXPERIMENT=TABLE_EXPERIMENT...
"""
import csv
import math
import sys


def rows(path):
    with open(path, newline="") as table:
        return list(csv.DictReader(table, delimiter="\t"))


def main(folder, people_path, *pairs):
    names = dict(pair.split("=") for pair in pairs)
    people = [p for p in rows(people_path) if p["kept"] == "1"]
    learners = rows(f"{folder}/learners.tsv")
    for fit in rows(f"{folder}/fit.tsv"):
        if fit["kind"] == "reference" or fit["experiment"] == "*":
            continue
        for column, reported in (("accuracy", "log_likelihood"), ("held_out_accuracy", "held_out")):
            if fit[reported] == "NA":
                continue
            total = 0.0
            for person in people:
                if person["experiment"] != names[fit["experiment"]]:
                    continue
                n, k = int(person["trials"]), int(person["correct"])
                a = [float(l[column]) for l in learners
                     if l["model"] == fit["model"] and l["experiment"] == fit["experiment"]
                     and l["condition"] == person["condition"]]
                total += math.log(sum(math.comb(n, k) * x ** k * (1 - x) ** (n - k) for x in a)
                                  / len(a))
            same = math.isclose(total, float(fit[reported]), rel_tol=1e-12, abs_tol=1e-12)
            print(f"{fit['model']} {fit['experiment']} {reported}: "
                  + ("same" if same else f"differs: {total!r} against {fit[reported]}"))


if __name__ == "__main__":
    main(*sys.argv[1:])
