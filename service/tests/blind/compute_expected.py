#!/usr/bin/env python3
"""Computes what each question of the blind set must be answered with, straight from the fixture rows.

Reads questions.json (each question with a small description of the computation that answers it) and
the CSV files in fixtures/, and writes expected.json: per question the figures (as the answer may
format them), ranked lists, words the answer must name, or that the question must be asked back, and
the foreseeable wrong figures that must not appear. Standard library only. Usage:
    compute_expected.py [--check]   (--check: fail when expected.json differs from what it would write)

Rounding: figures are compared rounded to two decimals and written the way answers write them
(thousands grouped with commas: "1,234.50"); the same number with trailing zeros dropped ("1,234.5"),
rounded to one decimal from 10 on, to a whole number from 1,000 on, or without the grouping commas is
accepted too. A percentile may be interpolated between the closest ranks or taken by nearest rank. Percentages are written without the sign; the answer must put "%" or "percent" after them.
"""

import csv
import datetime
import json
import math
import re
import pathlib
import statistics
import sys

HERE = pathlib.Path(__file__).resolve().parent
ROUNDING = ("Figures are rounded to two decimals and grouped with commas (1,234.50); the same number with trailing "
            "zeros dropped, rounded to one decimal from 10 on or to a whole number from 1,000 on, or written without "
            "grouping is accepted. A percentile may be interpolated between the closest ranks or taken by nearest rank. Percentages must be followed by % or 'percent'; changes are compared without their sign.")


class ComputationError(Exception):
    pass


def load_datasets():
    datasets = {}
    for path in sorted((HERE / "fixtures").glob("*.csv")):
        with open(path, newline="", encoding="utf-8") as file:
            reader = csv.reader(file)
            headers = next(reader)
            datasets[path.stem] = {"headers": headers, "rows": [dict(zip(headers, row)) for row in reader]}
    return datasets


def number(text):
    text = text.strip()
    return None if text == "" else float(text)


def day(text):
    return datetime.date.fromisoformat(text) if text else None


def matches(row, condition):
    column, op, value = condition
    if column not in row:
        raise ComputationError(f"no column {column}")
    cell = row[column]
    if op == "=":
        return cell.lower() == str(value).lower()
    if op == "!=":
        return cell.lower() != str(value).lower()
    if op == "in":
        return cell.lower() in [str(item).lower() for item in value]
    if op == "contains":
        return str(value).lower() in cell.lower()
    if op == "empty":
        return cell.strip() == ""
    if op == "filled":
        return cell.strip() != ""
    if op == "year":
        return cell[:4] == str(value)
    if op == "month":
        return cell[:7] == value
    if op == "between":  # dates in [from, until)
        return cell != "" and value[0] <= cell[:10] < value[1]
    if op in ("<col", "=col"):  # compared with another column of the same row
        other = row[value]
        if op == "=col":
            return cell != "" and cell == other
        return number(cell) is not None and number(other) is not None and number(cell) < number(other)
    if op in (">", ">=", "<", "<="):
        amount = number(cell)
        if amount is None:
            return False
        return {">": amount > value, ">=": amount >= value, "<": amount < value, "<=": amount <= value}[op]
    raise ComputationError(f"unknown condition {op}")


def selected(datasets, computation):
    if computation["ds"] not in datasets:
        raise ComputationError(f"no dataset {computation['ds']}")
    return [row for row in datasets[computation["ds"]]["rows"] if all(matches(row, condition) for condition in computation.get("where", []))]


def aggregate(rows, agg, column, second=None):
    if agg == "count":
        return float(len(rows))
    if agg == "distinct":
        return float(len({row[column] for row in rows if row[column] != ""}))
    values = [number(row[column]) for row in rows]
    present = [value for value in values if value is not None]
    if not present:
        raise ComputationError(f"no values of {column}")
    if agg == "sum":
        return math.fsum(present)
    if agg == "sum_product":  # such as units times unit price
        return math.fsum(number(row[column]) * number(row[second]) for row in rows
                         if number(row[column]) is not None and number(row[second]) is not None)
    if agg == "ratio_of_sums":  # such as spend over clicks within each group
        return math.fsum(present) / math.fsum(number(row[second]) for row in rows if number(row[second]) is not None)
    if agg == "avg":
        return math.fsum(present) / len(present)
    if agg == "min":
        return min(present)
    if agg == "max":
        return max(present)
    if agg == "median":
        return statistics.median(present)
    if agg.startswith("p") and agg[1:].isdigit():  # linear interpolation between closest ranks
        return statistics.quantiles(present, n=100, method="inclusive")[int(agg[1:]) - 1]
    if agg.startswith("nearest_p"):  # the smallest value with at least that share of values at or below it
        ordered = sorted(present)
        return ordered[max(math.ceil(int(agg[9:]) / 100 * len(ordered)), 1) - 1]
    raise ComputationError(f"unknown aggregate {agg}")


def scaled(value, computation):
    """The value in the unit the question asks for: minutes as hours ("divide": 60), hours as minutes ("times": 60)."""
    return value * computation.get("times", 1) / computation.get("divide", 1)


def value_of(datasets, computation):
    if "ratio" in computation:
        top, bottom = (value_of(datasets, part) for part in computation["ratio"])
        return top / bottom
    if computation.get("agg") == "per_month":  # a total spread over the months the rows fall in
        rows = selected(datasets, computation)
        months = {row[computation["date"]][:7] for row in rows if row[computation["date"]]}
        first, last = min(months), max(months)
        spanned = (int(last[:4]) - int(first[:4])) * 12 + int(last[5:]) - int(first[5:]) + 1
        if spanned != len(months):
            raise ComputationError("months without rows make 'per month' ambiguous")
        return aggregate(rows, computation.get("of", "count"), computation.get("col")) / len(months)
    return scaled(aggregate(selected(datasets, computation), computation["agg"], computation.get("col"), computation.get("col2")), computation)


def grouped(value, decimals):
    return f"{value:,.{decimals}f}"


def figure_forms(value, percent=False):
    """The ways an answer may write `value`: the first is how answers format it. `percent`: True when
    "%" must follow, "either" when it may."""
    value = round(value, 2)
    if percent is True:
        value = abs(value)
    whole = value == int(value)
    forms = [grouped(value, 0) if whole else grouped(value, 2)]
    if not whole:
        forms.append(grouped(value, 2).rstrip("0"))
        if abs(value) >= 10:
            forms.append(grouped(value, 1))
        if abs(value) >= 1000:
            forms.append(grouped(value, 0))
    elif percent is True:
        forms += [grouped(value, 1), grouped(value, 2)]
    forms += [form.replace(",", "") for form in forms]
    unique = []
    for form in forms:
        if form not in unique:
            unique.append(form)
    return {"any": unique, "percent": percent}


def date_forms(text):
    date = datetime.date.fromisoformat(text)
    month = date.strftime("%B")
    return [text, f"{date.day} {month} {date.year}", f"{month} {date.day}, {date.year}", f"{month[:3]} {date.day}, {date.year}",
            f"{date.day} {month[:3]} {date.year}"]


def column_spellings(header):
    """A column's name, and for a camelCase name the words it joins ("appointmentId": "appointment id")."""
    words = re.sub(r"(?<=[a-z0-9])(?=[A-Z])", " ", header).lower()
    return [header] if words == header.lower() else [header, words]


def label_text(text):
    return text if text else "(empty)"


def rank_order(items):
    """The labels of a ranking in order, those with the same figure together (their order is free)."""
    order = []
    for item in items:
        if order and order[-1]["figure"] == item["figure"]["any"][0]:
            order[-1]["labels"].append(item["label"])
        else:
            order.append({"figure": item["figure"]["any"][0], "labels": [item["label"]]})
    return [group["labels"] for group in order]


def ranked(datasets, computation):
    rows = selected(datasets, computation)
    groups = {}
    for row in rows:
        groups.setdefault(row[computation["group"]], []).append(row)
    # A group none of whose rows hold the measure (a campaign that tracked no revenue) has no figure to rank.
    measured = {label: members for label, members in groups.items() if label != "" and
                (computation["agg"] in ("count", "distinct") or any(number(row[computation["col"]]) is not None for row in members))}
    totals = [(label, scaled(aggregate(members, computation["agg"], computation.get("col"), computation.get("col2")), computation))
              for label, members in measured.items()]
    totals.sort(key=lambda item: item[1], reverse=computation.get("order", "desc") == "desc")
    limit = computation.get("limit", len(totals))
    if limit < len(totals) and round(totals[limit - 1][1], 2) == round(totals[limit][1], 2):
        raise ComputationError(f"a tie at the cut of {computation['group']}: {totals[limit - 1]} {totals[limit]}")
    items = [{"label": label_text(label), "figure": figure_forms(total, computation.get("percent", False))} for label, total in totals[:limit]]
    if "also" in computation:  # a second figure of the same groups: "top 5 clients and their average fee"
        also = computation["also"]
        items += [{"label": label_text(label), "figure": figure_forms(aggregate(groups[label], also["agg"], also.get("col")))}
                  for label, _ in totals[:limit]]
    return items


def nested(datasets, computation):
    items = []
    for outer in sorted({row[computation["outer"]] for row in selected(datasets, computation) if row[computation["outer"]]}):
        inner = dict(computation, where=computation.get("where", []) + [[computation["outer"], "=", outer]])
        items += ranked(datasets, inner)
    return items


def extreme_row(datasets, computation):
    rows = [row for row in selected(datasets, computation) if row[computation["by"]] != ""]
    key = (lambda row: row[computation["by"]]) if computation.get("dates") else (lambda row: number(row[computation["by"]]))
    best = (max if computation["order"] == "max" else min)(rows, key=key)
    if sum(1 for row in rows if key(row) == key(best)) > 1:
        raise ComputationError(f"several rows share the {computation['order']} of {computation['by']}")
    return best


class Expectation:
    def __init__(self):
        self.kind = None
        self.figures, self.items, self.mentions, self.absent = [], [], [], []
        self.order = []

    def become(self, kind):
        # A compound question keeps the richest kind of its parts.
        order = ["text", "figure", "list"]
        if self.kind is None or (kind in order and self.kind in order and order.index(kind) > order.index(self.kind)):
            self.kind = kind

    def as_json(self):
        taken = {form for figure in self.figures for form in figure["any"]} | {form for item in self.items for form in item["figure"]["any"]}
        absent = []
        for figure in self.absent:
            if figure not in taken and figure not in absent:
                absent.append(figure)
        result = {"kind": self.kind}
        if self.figures:
            result["figures"] = self.figures
        if self.items:
            result["items"] = self.items
        if self.order:
            result["order"] = self.order
        if self.mentions:
            result["mentions"] = self.mentions
        if absent:
            result["absent"] = absent
        return result


def unfiltered_value(datasets, computation):
    """The same aggregate over every row: what an answer that dropped the condition would state."""
    if "ratio" in computation or computation.get("agg") in ("count", "per_month", "distinct") or not computation.get("where"):
        return None
    return value_of(datasets, dict(computation, where=[]))


def wrong_forms(value):
    """The ways of writing a foreseeable wrong figure that the answer must not hold (grouped as answers group)."""
    return [form for form in figure_forms(value)["any"] if abs(value) < 1000 or "," in form]


def add(datasets, expect, into):
    for computation in expect.get("absent", []):
        into.absent += wrong_forms(value_of(datasets, computation))
    if "figure" in expect:
        into.become("figure")
        computation = expect["figure"]
        figure = figure_forms(value_of(datasets, computation), "either" if expect.get("percent_ok") else False)
        if computation.get("agg", "")[:1] == "p" and computation["agg"][1:].isdigit():  # a percentile by nearest rank is as sound as an interpolated one
            nearest = figure_forms(value_of(datasets, dict(computation, agg="nearest_" + computation["agg"])))
            figure["any"] += [form for form in nearest["any"] if form not in figure["any"]]
        into.figures.append(figure)
        other = unfiltered_value(datasets, expect["figure"])
        if other is not None:
            into.absent += wrong_forms(other)
    elif "percent" in expect:
        into.become("figure")
        into.figures.append(figure_forms(value_of(datasets, expect["percent"]) * 100, percent=True))
    elif "change" in expect:
        into.become("figure")
        now, before = (value_of(datasets, computation) for computation in expect["change"])
        into.figures.append(figure_forms(round((now - before) / before * 100, 1), percent=True))
    elif "list" in expect:
        into.become("list")
        items = ranked(datasets, expect["list"])
        into.items += items
        if expect["list"].get("limit") is not None and expect["list"]["limit"] > 1:  # a top N reads in rank order
            into.order = rank_order(items[:expect["list"]["limit"]])
    elif "nested" in expect:
        into.become("list")
        into.items += nested(datasets, expect["nested"])
    elif "top_label" in expect:  # the leader of a ranking, however it is measured
        into.become("text")
        leaders = {ranked(datasets, dict(computation, limit=1))[0]["label"] for computation in expect["top_label"]}
        if len(leaders) != 1:
            raise ComputationError(f"the rankings disagree on the leader: {sorted(leaders)}")
        into.mentions.append(sorted(leaders))
    elif "row" in expect:
        into.become("text")
        computation = expect["row"]
        best = extreme_row(datasets, computation)
        into.mentions.append([best[computation["show"]]])
        if computation.get("with_figure"):
            into.figures.append(figure_forms(number(best[computation["by"]])))
    elif "columns" in expect:
        into.become("text")
        into.mentions += [column_spellings(header) for header in datasets[expect["columns"]]["headers"]]
    elif "rows" in expect:  # any other dataset's row count is the foreseeable wrong figure
        into.become("figure")
        into.figures.append(figure_forms(len(datasets[expect["rows"]]["rows"])))
        into.absent += [grouped(len(data["rows"]), 0) for name, data in datasets.items() if name != expect["rows"]]
    elif "span" in expect:
        into.become("text")
        name, column = expect["span"]
        days = sorted(row[column] for row in datasets[name]["rows"] if row[column])
        into.mentions += [date_forms(days[0]), date_forms(days[-1])]
    elif "earliest" in expect or "latest" in expect:
        into.become("text")
        name, column = expect.get("earliest") or expect.get("latest")
        days = sorted(row[column] for row in datasets[name]["rows"] if row[column])
        into.mentions.append(date_forms(days[0] if "earliest" in expect else days[-1]))
    elif "names" in expect:  # words the answer must hold, such as the columns it should offer
        into.become("text")
        into.mentions += [[name] for name in expect["names"]]
    elif "dataset_names" in expect:
        into.become("text")
        into.mentions += [[name] for name in datasets]
    elif "column_count" in expect:
        into.become("figure")
        into.figures.append(figure_forms(len(datasets[expect["column_count"]]["headers"])))
        into.absent += [str(len(data["headers"])) for name, data in datasets.items() if name != expect["column_count"]]
    elif "values" in expect:
        into.become("text")
        computation = expect["values"]
        into.mentions += [[value] for value in sorted({row[computation["col"]] for row in selected(datasets, computation) if row[computation["col"]]})]
    elif "all" in expect:
        for part in expect["all"]:
            add(datasets, part, into)
    elif "ask_back" in expect:
        into.kind = "asked_back"
    else:
        raise ComputationError(f"unknown expectation {sorted(expect)}")


def expected_turn(datasets, turn):
    into = Expectation()
    add(datasets, turn["expect"], into)
    return {"question": turn["ask"], "expect": into.as_json()}


def build():
    datasets = load_datasets()
    questions = json.loads((HERE / "questions.json").read_text(encoding="utf-8"))
    cases, ids = [], set()
    for case in questions["cases"]:
        if case["id"] in ids:
            raise ComputationError(f"two cases named {case['id']}")
        ids.add(case["id"])
        turns = case.get("turns") or [{"ask": case["ask"], "expect": case["expect"]}]
        try:
            entry = {"id": case["id"], "kinds": case["kinds"]}
            if "round" in case:  # the set was written in rounds; the first carries no mark
                entry["round"] = case["round"]
            cases.append(dict(entry, turns=[expected_turn(datasets, turn) for turn in turns]))
        except (ComputationError, KeyError, ValueError) as error:
            raise ComputationError(f"{case['id']}: {error}") from error
    return {
        "rounding": ROUNDING,
        "datasets": [{"name": name, "file": f"fixtures/{name}.csv", "rows": len(data["rows"])} for name, data in datasets.items()],
        "cases": cases,
    }


def main():
    text = json.dumps(build(), indent=1, ensure_ascii=False) + "\n"
    target = HERE / "expected.json"
    if "--check" in sys.argv:
        if not target.exists() or target.read_text(encoding="utf-8") != text:
            sys.exit("expected.json is out of date: run compute_expected.py")
        return
    target.write_text(text, encoding="utf-8")
    count = sum(len(case["turns"]) for case in json.loads(text)["cases"])
    print(f"expected.json: {count} questions")


if __name__ == "__main__":
    try:
        main()
    except ComputationError as error:
        sys.exit(str(error))
