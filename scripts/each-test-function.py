#!/usr/bin/env python3
"""Runs every function of every test program that CTest knows on its own, each
in a process of its own, to catch a function that passes only because an
earlier one left something behind (an application object, a setting, a
static, a file in the home folder).

Each run uses the test's own command, working folder and environment as
CTest gives them (ctest --show-only=json-v1), with the function's name added
to the command, and a fresh temporary HOME. A test that is no Qt Test program
(it lists no functions) runs whole, once. Tests that make what others need
(FIXTURES_SETUP) run before the others.

    scripts/each-test-function.py [BUILD]          each function alone (BUILD: build/)
    scripts/each-test-function.py -R photo         only tests whose name matches
    scripts/each-test-function.py --rows           each row of a data table alone too
    scripts/each-test-function.py --order reversed each program once, its functions
                                                   in reverse order (or: shuffled)
    scripts/each-test-function.py -j 4             runs at once (default 4)

Prints each failure with the command to repeat it and the end of its output,
then "N passed, N failed"; exits 1 when anything failed.
"""

import argparse
import concurrent.futures
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# CTest's own limit for a test that sets none.
DEFAULT_TIMEOUT_S = 1500
# Listing the functions starts the program (and for some an X server) but runs nothing.
LIST_TIMEOUT_S = 120
# The end of a failing run's output that is printed.
OUTPUT_TAIL_LINES = 40


def ctest_tests(build, pattern):
    result = subprocess.run(
        ["ctest", "--show-only=json-v1"], cwd=build, check=True, capture_output=True, text=True
    )
    tests = []
    for test in json.loads(result.stdout)["tests"]:
        if pattern and not re.search(pattern, test["name"]):
            continue
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        environment = {}
        for entry in properties.get("ENVIRONMENT", []):
            name, _, value = entry.partition("=")
            environment[name] = value
        if properties.get("DISABLED"):
            continue
        tests.append(
            {
                "name": test["name"],
                "command": test["command"],
                "cwd": properties.get("WORKING_DIRECTORY", build),
                "environment": environment,
                "timeout": float(properties.get("TIMEOUT", DEFAULT_TIMEOUT_S)),
                "setup": bool(properties.get("FIXTURES_SETUP")),
            }
        )
    return tests


def run(test, arguments, timeout):
    """Runs the test's command with the arguments added, in a fresh home.
    Returns (exit code or None on timeout, output)."""
    home = tempfile.mkdtemp(prefix="each-test-function-home-")
    try:
        environment = dict(os.environ)
        # The programs make their own sandbox below HOME; nothing of the
        # caller's desktop session may leak in either.
        for name in list(environment):
            if name.startswith("XDG_"):
                del environment[name]
        environment.update(test["environment"])
        environment["HOME"] = home
        process = subprocess.Popen(
            test["command"] + arguments,
            cwd=test["cwd"],
            env=environment,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
            start_new_session=True,
        )
        try:
            output, _ = process.communicate(timeout=timeout)
            return process.returncode, output.decode("utf-8", "replace")
        except subprocess.TimeoutExpired:
            # The whole group: an X server or window manager that a wrapper
            # started goes too.
            os.killpg(process.pid, 9)
            output, _ = process.communicate()
            return None, output.decode("utf-8", "replace") + "\n(timed out after %d s)" % timeout
    finally:
        shutil.rmtree(home, ignore_errors=True)


def list_functions(test):
    """The test functions, in the program's order; None for a test that is
    no Qt Test program."""
    code, output = run(test, ["-functions"], LIST_TIMEOUT_S)
    if code != 0:
        return None
    functions = []
    for line in output.splitlines():
        match = re.fullmatch(r"\s*([A-Za-z_]\w*)\(\)\s*", line)
        if match:
            functions.append(match.group(1))
    return functions or None


def list_rows(test, function):
    """The rows of the function's data table (empty without one)."""
    code, output = run(test, ["-datatags", function], LIST_TIMEOUT_S)
    rows = []
    if code != 0:
        return rows
    for line in output.splitlines():
        # "<test class> <function> <row>"; a row name may hold spaces.
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[1] == function and parts[2]:
            rows.append(parts[2])
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build"))
    parser.add_argument("-R", dest="pattern", help="only tests whose name matches this regular expression")
    parser.add_argument("-j", dest="jobs", type=int, default=4)
    parser.add_argument("--rows", action="store_true", help="run each row of a data table alone as well")
    parser.add_argument(
        "--order",
        choices=["alone", "reversed", "shuffled"],
        default="alone",
        help="alone: each function in a process of its own; reversed or shuffled: "
        "each program once, its functions in that order",
    )
    parser.add_argument("--seed", type=int, default=None, help="seed of the shuffled order")
    args = parser.parse_args()
    build = os.path.abspath(args.build)

    tests = ctest_tests(build, args.pattern)
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    shuffler = random.Random(seed)

    print_lock = threading.Lock()

    def say(text):
        with print_lock:
            print(text, flush=True)

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        listings = dict(zip((t["name"] for t in tests), pool.map(list_functions, tests)))

        # (test, the arguments added to its command)
        runs = []
        for test in tests:
            functions = listings[test["name"]]
            if functions is None:
                runs.append((test, []))
                continue
            if args.order == "reversed":
                runs.append((test, list(reversed(functions))))
                continue
            if args.order == "shuffled":
                order = list(functions)
                shuffler.shuffle(order)
                runs.append((test, order))
                continue
            for function in functions:
                runs.append((test, [function]))
        if args.rows and args.order == "alone":
            tables = list(
                pool.map(lambda r: list_rows(r[0], r[1][0]) if r[1] else [], runs)
            )
            for (test, arguments), rows in zip(list(runs), tables):
                for row in rows:
                    runs.append((test, ["%s:%s" % (arguments[0], row)]))

        whole = sum(1 for _, arguments in runs if not arguments)
        say(
            "%d tests, %d runs (%s%s), %d of them whole programs"
            % (
                len(tests),
                len(runs),
                args.order,
                ", seed %d" % seed if args.order == "shuffled" else "",
                whole,
            )
        )

        failures = []

        def one(item):
            test, arguments = item
            code, output = run(test, arguments, test["timeout"])
            if len(arguments) == 1:
                label = test["name"] + " " + arguments[0]
            elif arguments:
                label = "%s (%d functions)" % (test["name"], len(arguments))
            else:
                label = test["name"]
            if code != 0:
                tail = "\n".join(output.splitlines()[-OUTPUT_TAIL_LINES:])
                failures.append((label, test, arguments))
                say("FAIL %s (exit %s)\n  cd %s && %s\n%s\n" % (
                    label,
                    "timeout" if code is None else code,
                    test["cwd"],
                    " ".join(quote(part) for part in test["command"] + arguments),
                    indent(tail),
                ))
            return code == 0

        # What other tests need (their FIXTURES_SETUP) is made before them, as CTest does.
        first = [r for r in runs if r[0]["setup"]]
        results = list(pool.map(one, first))
        results += list(pool.map(one, [r for r in runs if not r[0]["setup"]]))

    passed = sum(results)
    if failures:
        say("Failed:")
        for label, _, _ in sorted(failures, key=lambda f: f[0]):
            say("  " + label)
    say("%d passed, %d failed" % (passed, len(results) - passed))
    return 0 if passed == len(results) else 1


def quote(text):
    return text if re.fullmatch(r"[\w@%+=:,./-]+", text) else "'" + text.replace("'", "'\\''") + "'"


def indent(text):
    return "\n".join("    " + line for line in text.splitlines())


if __name__ == "__main__":
    sys.exit(main())
