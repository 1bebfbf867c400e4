#!/usr/bin/env python3
"""The Debian package, end to end: made from the release build by scripts/package.sh, its file
list and control fields, lintian, desktop-file-validate and appstreamcli; the udev rules cover
every debug probe the program lists; then the package is unpacked into a temporary root and the
unpacked converter converts a file, and the unpacked program starts on a virtual screen, with the
source and build trees hidden from it, and answers the agent's status request.

    package_test.py --source <repository> --build <release tree> --work <scratch folder>
"""

import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
from pathlib import Path

NAME = "quellmar-vorn"
METAINFO = "usr/share/metainfo/example.quellmar_vorn.QuellmarVorn.metainfo.xml"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
EXPECTED_FILES = {
    f"usr/bin/{NAME}",
    f"usr/bin/{NAME}-convert",
    f"usr/share/{NAME}/THIRD-PARTY-NOTICES.txt",
    f"usr/share/{NAME}/user-agreement.txt",
    f"usr/share/applications/{NAME}.desktop",
    METAINFO,
    f"usr/share/icons/hicolor/scalable/apps/{NAME}.svg",
    *(f"usr/share/icons/hicolor/{s}x{s}/apps/{NAME}.png" for s in ICON_SIZES),
    f"usr/share/man/man1/{NAME}.1.gz",
    f"usr/share/man/man1/{NAME}-convert.1.gz",
    f"usr/share/doc/{NAME}/copyright",
    f"usr/share/doc/{NAME}/changelog.gz",
    f"usr/lib/udev/rules.d/70-{NAME}.rules",
}
AGENT_PORT = 18080  # the shipped program's bridge port; the program runs in a network namespace of its own
START_WAIT = 120    # seconds: the software renderer's first frames on a loaded machine


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


def fail(message):
    print(f"FAILED: {message}", file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def header_constant(source, header, name):
    text = (source / "native/src" / header).read_text()
    found = re.search(rf'{name}\s*=\s*"([^"]*)"', text)
    check(found, f"{name} not found in {header}")
    return found.group(1)


def build_package(source, build, work):
    out = work / "out"
    made = run([str(source / "scripts/package.sh"), "--build-dir", str(build), "--out", str(out), "--no-build"])
    check(made.returncode == 0, f"package.sh failed:\n{made.stdout}{made.stderr}")
    debs = list(out.glob(f"{NAME}_*.deb"))
    check(len(debs) == 1, f"package.sh made {debs}")
    version = header_constant(source, "updater/update_version.h", "kCurrentVersion")
    arch = run(["dpkg", "--print-architecture"]).stdout.strip()
    check(debs[0].name == f"{NAME}_{version}_{arch}.deb", f"the package is named {debs[0].name}")
    return debs[0], version


def check_contents(deb):
    listing = run(["dpkg-deb", "--contents", str(deb)])
    check(listing.returncode == 0, listing.stderr)
    files = set()
    for line in listing.stdout.splitlines():
        mode, owner, *_, path = line.split(None, 5)
        check(owner == "root/root", f"{path} belongs to {owner}")
        if not mode.startswith("d"):
            files.add(path.removeprefix("./"))
    missing, extra = EXPECTED_FILES - files, files - EXPECTED_FILES
    check(not missing and not extra, f"file list: missing {sorted(missing)}, unexpected {sorted(extra)}")

    fields = {}
    for field in ("Depends", "Recommends", "Version"):
        fields[field] = run(["dpkg-deb", "--field", str(deb), field]).stdout.strip()
    depends = [d.strip().split()[0] for d in fields["Depends"].split(",")]
    # dpkg-shlibdeps named the C library and the window system's libraries the program links;
    # libcurl, opened at run time, and openocd, started, are named by hand.
    for package in ("libc6", "libglfw3", "libcurl4", "openocd"):
        check(package in depends, f"Depends lacks {package}: {fields['Depends']}")
    check(fields["Recommends"] == "zenity", f"Recommends: {fields['Recommends']}")


def check_lintian(deb):
    linted = run(["lintian", "--fail-on", "error", "--no-tag-display-limit", str(deb)])
    print(linted.stdout, end="")
    check(linted.returncode == 0, f"lintian reports errors:\n{linted.stdout}{linted.stderr}")


def check_desktop_files(root):
    validated = run(["desktop-file-validate", str(root / f"usr/share/applications/{NAME}.desktop")])
    check(validated.returncode == 0 and not validated.stdout.strip(),
          f"desktop-file-validate:\n{validated.stdout}{validated.stderr}")
    validated = run(["appstreamcli", "validate", "--no-net", str(root / METAINFO)])
    check(validated.returncode == 0, f"appstreamcli validate:\n{validated.stdout}{validated.stderr}")


def check_udev_rules(source, root):
    """Every probe the MCU tab recognises by its USB IDs, and every cable, is granted."""
    rules = (root / f"usr/lib/udev/rules.d/70-{NAME}.rules").read_text()
    granted = set()
    for line in rules.splitlines():
        if line.startswith("#") or 'TAG+="uaccess"' not in line:
            continue
        vendor = re.search(r'ATTRS\{idVendor\}=="([0-9a-f]{4})"', line)
        products = re.search(r'ATTRS\{idProduct\}=="([0-9a-f|]+)"', line)
        if vendor:
            for product in (products.group(1).split("|") if products else ["*"]):
                granted.add((vendor.group(1), product))
    check('ATTRS{product}=="*CMSIS-DAP*"' in rules, "CMSIS-DAP probes by product string are not granted")

    def is_granted(vendor, product):
        return (vendor, product) in granted or (vendor, "*") in granted

    listing = (source / "native/src/backends/debug_probe/probe_listing.cpp").read_text()
    probes = re.findall(r'\{0x([0-9A-Fa-f]{4}), (0x[0-9A-Fa-f]{4}|0), "([^"]*)"', listing)
    check(len(probes) > 10, "the probe table was not found")
    for vendor, product, mark in probes:
        vendor = vendor.lower()
        product = "*" if product == "0" else product[2:].lower()
        if product == "*":
            check((vendor, "*") in granted, f"vendor {vendor} is not granted as a whole")
        else:
            check(is_granted(vendor, product), f"probe {vendor}:{product} ({mark or 'listed'}) is not granted")
    cables = [("0403", p) for p in ("6010", "6011", "6014", "6001", "6015")]
    cables += [("09fb", p) for p in ("6001", "6002", "6003", "6010", "6810")]
    cables += [("03fd", p) for p in ("0008", "0013", "000d", "000f")]
    for vendor, product in cables:
        check(is_granted(vendor, product), f"cable {vendor}:{product} is not granted")


def hidden_tree_command(hide):
    """The command prefix that starts a program in mount and network namespaces of its own, with
    `hide` covered by empty folders and the loopback interface up; None where that is not allowed."""
    probe = run(["unshare", "--mount", "--net", "--fork", "true"])
    if probe.returncode != 0:
        return None
    mounts = " && ".join(f"mount -t tmpfs -o size=1m,mode=0755 none '{p}'" for p in hide)
    # A process namespace too: whatever the program leaves running ends with it.
    return ["unshare", "--mount", "--net", "--pid", "--fork", "--mount-proc", "sh", "-ec",
            f"{mounts} && ip link set lo up && cd / && exec \"$@\"", "isolated"]


def check_unpacked_converter(root, scratch):
    """The packaged command-line converter runs as installed and writes its target."""
    table = scratch / "table.csv"
    table.write_text("time_us,a\n0,0\n1,1\n")
    target = scratch / "table.vcd"
    converted = run([str(root / f"usr/bin/{NAME}-convert"), str(table), str(target)])
    check(converted.returncode == 0 and converted.stdout == f"Saved: {target}\n" and target.is_file(),
          f"{NAME}-convert: {converted.returncode}\n{converted.stdout}{converted.stderr}")


def check_unpacked_program(source, build, deb, version):
    scratch = Path(tempfile.mkdtemp(prefix="qv-package-"))
    try:
        root = scratch / "root"
        unpacked = run(["dpkg-deb", "--extract", str(deb), str(root)])
        check(unpacked.returncode == 0, unpacked.stderr)
        check_desktop_files(root)
        check_udev_rules(source, root)
        check_unpacked_converter(root, scratch)

        # A returning user who installed the Agent MCP package: the bridge starts with the window.
        lad = scratch / "lad"
        state = lad / "QuellmarVorn"
        package_id, package_version = re.search(r'AGENT_MCP_PACKAGE\{"([^"]*)", "([^"]*)"\}',
                                                (source / "native/src/onboarding/installed_extension.h").read_text()).groups()
        (state / "extensions" / package_id).mkdir(parents=True)
        (state / "agreement.json").write_text(json.dumps({
            "schema": header_constant(source, "onboarding/acceptance_record.h", "ACCEPTANCE_SCHEMA"),
            "agreement_version": header_constant(source, "onboarding/acceptance_record.h", "AGREEMENT_VERSION"),
            "accepted_at_unix_ms": 1}))
        (state / "extensions" / package_id / "installed.json").write_text(json.dumps({
            "schema": header_constant(source, "onboarding/installed_extension.h", "INSTALLED_EXTENSION_SCHEMA"),
            "extension_id": package_id, "package_version": package_version, "bundled": True}))
        (scratch / "home").mkdir()
        # The program's private folder goes under TMPDIR: the namespace's end kills the program,
        # and a folder named for a process id of that namespace would stay in the machine's /tmp.
        (scratch / "tmp").mkdir()

        program = root / "usr/bin" / NAME
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QV_", "QUELLMAR_", "XDG_"))}
        env.update(LOCALAPPDATA=str(lad), HOME=str(scratch / "home"), TMPDIR=str(scratch / "tmp"),
                   PATH=f"{root / 'usr/bin'}:{env.get('PATH', '/usr/bin:/bin')}")
        # A tree inside another is hidden with it.
        hide = [str(p) for p in sorted({source, build}) if not any(q != p and q in p.parents for q in (source, build))]
        isolated = hidden_tree_command(hide)
        if isolated is None:
            print("note: namespaces are not allowed here; the program runs beside the source tree")
        # The status is asked from inside the program's namespaces, by a script outside the tree.
        asker = scratch / "ask_status.py"
        asker.write_text(ASKER)
        connection_file = state / "extensions" / package_id / "connection.json"
        script = (f"xvfb-run -a -s '-screen 0 1280x1024x24' '{program}' >'{scratch}/program.log' 2>&1 & "
                  f"'{sys.executable}' -B '{asker}' '{connection_file}' {AGENT_PORT} {START_WAIT}")
        command = (isolated or []) + ["sh", "-c", script]
        runner = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                  start_new_session=True)
        try:
            out, err = runner.communicate(timeout=START_WAIT + 60)
        finally:
            try:
                os.killpg(runner.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            runner.wait()
        asked = subprocess.CompletedProcess(command, runner.returncode, out, err)
        log = (scratch / "program.log").read_text(errors="replace") if (scratch / "program.log").exists() else ""
        check(asked.returncode == 0, f"the unpacked program did not answer:\n{asked.stdout}{asked.stderr}\n{log}")
        reply = json.loads(asked.stdout)
        check(reply["ok"] is True, f"status: {asked.stdout}")
        check(reply["application"] == {"name": "Quellmar Vorn", "version": version}, f"status: {asked.stdout}")
        print(f"the unpacked program answered: application {reply['application']}")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


# Waits for the program's pairing file, then asks the bridge for the status and prints its body.
ASKER = r"""
import http.client, json, sys, time
path, port, wait = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
deadline = time.monotonic() + wait
while True:
    try:
        token = json.load(open(path))["token"]
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        connection.request("GET", "/v1/agent/status", headers={"Authorization": "Bearer " + token})
        reply = connection.getresponse()
        body = reply.read().decode()
        if reply.status != 200:
            sys.exit("HTTP %d: %s" % (reply.status, body))
        print(body)
        sys.exit(0)
    except (OSError, ValueError, KeyError):
        if time.monotonic() > deadline:
            sys.exit("no answer from the bridge within %g seconds" % wait)
        time.sleep(0.5)
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--build", type=Path, required=True)
    parser.add_argument("--work", type=Path, required=True)
    args = parser.parse_args()
    source, build, work = args.source.resolve(), args.build.resolve(), args.work.resolve()
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    deb, version = build_package(source, build, work)
    check_contents(deb)
    check_lintian(deb)
    check_unpacked_program(source, build, deb, version)
    shutil.rmtree(work, ignore_errors=True)
    print("package test passed")


if __name__ == "__main__":
    main()
