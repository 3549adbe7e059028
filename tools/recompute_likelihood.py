#!/usr/bin/env python3
"""Recomputes every log-likelihood of a syllex-experiment folder's fit.tsv
from its learners.tsv and the participant table alone.

  tools/recompute_likelihood.py DIR PARTICIPANTS.tsv EXPERIMENT=TABLE_EXPERIMENT...

  e.g. tools/recompute_likelihood.py results/check experiments/frank2010_participants.tsv \\
         frank2010_E1=E1 frank2010_E2=E2 frank2010_E3=E3

A kept participant with k right answers of n has likelihood
mean_j C(n, k) a_j^k (1 - a_j)^(n - k) over the accuracies a_j of the
simulated learners of their condition (learners.tsv's accuracy; its
held_out_accuracy for the held-out log-likelihood); an experiment's
log-likelihood sums the logs over its kept participants, and a model's
joint row (experiment *) sums its experiments, as do its AIC (2 K - 2 lnL)
and BIC (K ln n - 2 lnL, n the kept participants). EXPERIMENT is the
battery's name of an experiment (fit.tsv's), TABLE_EXPERIMENT its rows'
name in the participant table (the definition's participants: experiment).

Prints a line per value, "same" or "differs: RECOMPUTED against REPORTED",
equal meaning within 1e-9 relative (the battery sums in another order);
exits 1 when any differs.
"""
import csv
import math
import sys


def rows(path):
    with open(path, newline="", encoding="utf-8") as table:
        return list(csv.DictReader(table, delimiter="\t"))


def person_log_likelihood(n, k, accuracies):
    """log mean_j Binomial(k; n, a_j), by log-sum-exp so that no term underflows."""
    logs = []
    for a in accuracies:
        if (a == 0 and k > 0) or (a == 1 and k < n):
            continue
        term = math.log(math.comb(n, k))
        term += k * math.log(a) if k else 0.0
        term += (n - k) * math.log1p(-a) if n - k else 0.0
        logs.append(term)
    if not logs:
        return -math.inf
    top = max(logs)
    return top + math.log(math.fsum(math.exp(x - top) for x in logs) / len(accuracies))


def same(recomputed, reported):
    if reported in ("NA", ""):
        return math.isnan(recomputed)
    value = float(reported)
    if math.isinf(value) or math.isinf(recomputed):
        return value == recomputed
    return math.isclose(recomputed, value, rel_tol=1e-9, abs_tol=1e-9)


def main(argv):
    if len(argv) < 3 or any("=" not in pair for pair in argv[2:]):
        sys.exit(__doc__)
    folder, people_path, *pairs = argv
    names = dict(pair.split("=", 1) for pair in pairs)
    people = [p for p in rows(people_path) if p["kept"] == "1"]
    learners = {}
    for row in rows(f"{folder}/learners.tsv"):
        learners.setdefault((row["model"], row["experiment"], row["condition"]), []).append(row)
    fits = [row for row in rows(f"{folder}/fit.tsv") if row["kind"] != "reference"]
    faults = 0
    joint = {}
    for fit in fits:
        if fit["experiment"] == "*" or fit["experiment"] not in names:
            continue
        for column, reported in (("accuracy", "log_likelihood"), ("held_out_accuracy", "held_out")):
            if fit[reported] == "NA":
                continue
            total = 0.0
            for person in people:
                if person["experiment"] != names[fit["experiment"]]:
                    continue
                group = learners[(fit["model"], fit["experiment"], person["condition"])]
                total += person_log_likelihood(int(person["trials"]), int(person["correct"]),
                                               [float(r[column]) for r in group])
            joint.setdefault(fit["model"], {}).setdefault(reported, []).append(total)
            faults += report(fit["model"], fit["experiment"], reported, total, fit[reported])
    for fit in fits:
        if fit["experiment"] != "*" or fit["model"] not in joint:
            continue
        sums = {k: math.fsum(v) for k, v in joint[fit["model"]].items()}
        for reported, total in sums.items():
            faults += report(fit["model"], "*", reported, total, fit[reported])
        if "log_likelihood" in sums:
            k, n = int(fit["parameters"]), int(fit["participants"])
            faults += report(fit["model"], "*", "aic", 2 * k - 2 * sums["log_likelihood"],
                             fit["aic"])
            faults += report(fit["model"], "*", "bic", k * math.log(n) - 2 * sums["log_likelihood"],
                             fit["bic"])
    return 1 if faults else 0


def report(model, experiment, what, recomputed, reported):
    if same(recomputed, reported):
        print(f"{model} {experiment} {what}: same")
        return 0
    print(f"{model} {experiment} {what}: differs: {recomputed!r} against {reported}")
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
