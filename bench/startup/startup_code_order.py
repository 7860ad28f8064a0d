#!/usr/bin/env python3
"""Lists the functions of the module and of the back end's library that every start runs, from
the launch to the signed-in shell left alone: app/startup_code.txt and cloud/startup_code.txt.

Each library's link places the functions its list names together in its code. The kernel maps a
program's code in blocks around each page it runs, so code run at start-up but spread over a
whole library keeps most of the library resident for the rest of the run; placed together, it
keeps only its own pages.

It prepares a signed-in firm the way the idle bench does (bench/startup_idle_account), runs
bin/korvaline under callgrind until 10 s after the first frame of its shell, and writes the
(mangled) names of each library's functions that ran in any of a few such starts, sorted. Needs
valgrind; takes about a minute.

  bench/startup/startup_code_order.py --build-dir build

Names the list holds that a later build no longer has are simply not found by the link, so the
list can lag behind the code; rerun it when start-up changes.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from startup_bench import signed_in_firm  # noqa: E402

HEADER = """\
# This library's functions that every start of the program runs, up to the signed-in shell left
# alone: its link places them together (korvaline_place_startup_code). Written by
# bench/startup/startup_code_order.py; rerun it when start-up changes. Names no longer in the
# library are ignored by the link.
"""

# The callgrind object's name, the built library and the list, for each library ordered.
LIBRARIES = (
    ("/app.so", os.path.join("bin", "data", "app.so"), os.path.join("app", "startup_code.txt")),
    ("/libkorvaline_cloud.so", os.path.join("lib", "libkorvaline_cloud.so"), os.path.join("cloud", "startup_code.txt")),
)

THUNK = re.compile(r"_ZT(?:h|v)(?:n?\d+_)+")

# A linker script's section pattern takes these characters literally.
PLAIN_NAME = re.compile(r"[A-Za-z0-9_.]+")


def functions_run(profile, module_suffix):
    """Names of the functions of the object ending in module_suffix that have a cost of their own
    in a callgrind profile (name compression: "ob=(n) path" and "fn=(n) name" define an id the
    first time, later lines give only the id)."""
    objects, names = {}, {}
    current_object = None
    run = set()
    line_pattern = re.compile(r"^(c?ob|c?fn)=\((\d+)\)(?: (.*))?$")
    with open(profile, errors="replace") as lines:
        for line in lines:
            match = line_pattern.match(line.rstrip("\n"))
            if not match:
                continue
            kind, key, text = match.groups()
            table = objects if kind.endswith("ob") else names
            if text:
                table[key] = text
            if kind == "ob":
                current_object = objects[key]
            elif kind == "fn" and current_object and current_object.endswith(module_suffix):
                # Callgrind marks a function's recursion levels with 'N.
                run.add(names[key].split("'")[0])
    return run


def with_aliases(names, module):
    """The names plus every other name of the same code in the module: callgrind reports one name
    of a constructor or destructor that the compiler emits once under several (C1 and C2), and
    the code's section is named after only one of them."""
    by_address, address_of = {}, {}
    listing = subprocess.run(["nm", "--defined-only", module], stdout=subprocess.PIPE, check=True, text=True)
    for line in listing.stdout.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in "tTwW":
            address_of.setdefault(fields[2], fields[0])
            by_address.setdefault(fields[0], []).append(fields[2])
    result = set(names)
    for name in names:
        result.update(by_address.get(address_of.get(name), []))
        # An inline function's this-adjusting thunk shares the function's section.
        thunk = THUNK.match(name)
        if thunk:
            result.add("_Z" + name[thunk.end():])
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--source-dir", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    parser.add_argument("--timeout", type=float, default=900)
    parser.add_argument("--runs", type=int, default=3,
                        help="starts profiled; the list is what any of them ran (some work at sign-in "
                             "depends on timing)")
    arguments = parser.parse_args()
    build_dir = os.path.abspath(arguments.build_dir)
    program = os.path.join(build_dir, "bin", "korvaline")
    account = os.path.join(build_dir, "bench", "startup_idle_account")
    for path in (program, account):
        if not os.access(path, os.X_OK):
            sys.exit("%s not found (build korvaline and startup_idle_account)" % path)
    if not shutil.which("valgrind"):
        sys.exit("valgrind is needed")

    home, environment = signed_in_firm(account, "offscreen", arguments.timeout, "korvaline-startup-code-")
    environment["KORVALINE_STARTUP_PROBE"] = "idle:appShellPage"
    profile = os.path.join(home, "callgrind.out")
    try:
        run = {suffix: set() for suffix, _, _ in LIBRARIES}
        for _ in range(arguments.runs):
            profiled = subprocess.run(["valgrind", "--tool=callgrind", "--demangle=no", "--dump-line=no",
                                       "--callgrind-out-file=" + profile, program],
                                      env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.PIPE, timeout=arguments.timeout)
            if b"korvaline-startup-probe idle" not in profiled.stderr:
                sys.exit("the program did not reach its idle shell:\n"
                         + profiled.stderr.decode(errors="replace")[-4000:])
            for suffix in run:
                run[suffix] |= functions_run(profile, suffix)
    finally:
        shutil.rmtree(home, ignore_errors=True)

    for suffix, built, listed in LIBRARIES:
        # Addresses without a symbol cannot be named; static initialisers already sit together
        # (the linker's start-up sections).
        names = sorted(name for name in with_aliases(run[suffix], os.path.join(build_dir, built))
                       if PLAIN_NAME.fullmatch(name) and not name.startswith(("0x", "_GLOBAL__sub_I_")))
        if not names:
            sys.exit("no function of %s ran: was it built with its code in the .text section?" % built)
        output_path = os.path.join(arguments.source_dir, listed)
        with open(output_path, "w") as output:
            output.write(HEADER)
            for name in names:
                output.write(name + "\n")
        print("%d functions written to %s" % (len(names), os.path.normpath(output_path)))


if __name__ == "__main__":
    main()
