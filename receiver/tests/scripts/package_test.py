#!/usr/bin/env python3
"""The receiver's Debian package: built with cpack from the native build,
its contents and control files read with dpkg-deb, its service unit checked
key by key and verified with systemd-analyze, its manual page rendered, its
log rotation run for real against the packaged program, and the package
installed into, and removed from, a private dpkg root. Nothing is installed
on this machine; the receiver it starts listens on 127.0.0.1 only."""

import gzip
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

BUILD = os.environ.get("TALLYFORM_NATIVE_BUILD", "")
VERSION = os.environ.get("TALLYFORM_VERSION", "")
PACKAGE = "tallyform-receiver"
UNIT_PATH = "./usr/lib/systemd/system/tallyform-receiver.service"
PROGRAM_PATH = "./usr/bin/tallyform-receiver"
CONFFILES = ["/etc/tallyform/receiver.conf", "/etc/logrotate.d/tallyform-receiver"]
FILES = {  # path in the package: its mode
    "./etc/logrotate.d/tallyform-receiver": "-rw-r--r--",
    "./etc/tallyform/receiver.conf": "-rw-r--r--",
    PROGRAM_PATH: "-rwxr-xr-x",
    UNIT_PATH: "-rw-r--r--",
    "./usr/share/doc/tallyform-receiver/copyright": "-rw-r--r--",
    "./usr/share/man/man1/tallyform-receiver.1.gz": "-rw-r--r--",
}


def run(args, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120, **kw)


def read_unit(text):
    """A systemd unit as {section: {key: [values]}}; comments and blank lines
    dropped, a key given twice keeps both values."""
    unit = {}
    section = None
    for number, line in enumerate(text.splitlines(), 1):
        line = line.strip()
        if not line or line[0] in "#;":
            continue
        if line.startswith("[") and line.endswith("]"):
            section = unit.setdefault(line[1:-1], {})
            continue
        if section is None or "=" not in line:
            raise ValueError("line %d is neither a section nor key=value: %r" % (number, line))
        key, value = line.split("=", 1)
        section.setdefault(key.strip(), []).append(value.strip())
    return unit


def settings(text):
    """The name = value lines of the receiver's settings file, comments off."""
    values = {}
    for line in text.splitlines():
        line = line.strip()
        if not line or line[0] in "#;[":
            continue
        name, value = line.split("=", 1)
        values[name.strip()] = re.split(r"[ \t][#;]", value)[0].strip()
    return values


class ReceiverPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.isdir(BUILD) or not VERSION:
            raise RuntimeError("TALLYFORM_NATIVE_BUILD and TALLYFORM_VERSION must name the build and its version")
        cls.folder = tempfile.mkdtemp(prefix="tallyform-package-")
        built = run(["cpack", "-G", "DEB", "-B", cls.folder], cwd=BUILD)
        if built.returncode != 0:
            raise RuntimeError("cpack failed:\n" + built.stdout + built.stderr)
        cls.deb = os.path.join(cls.folder, "%s_%s_amd64.deb" % (PACKAGE, VERSION))
        if not os.path.isfile(cls.deb):
            raise RuntimeError("no %s among %s" % (cls.deb, os.listdir(cls.folder)))
        cls.root = os.path.join(cls.folder, "unpacked")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)
        cls.control = os.path.join(cls.folder, "control")
        subprocess.run(["dpkg-deb", "-e", cls.deb, cls.control], check=True)
        with open(os.path.join(cls.root, UNIT_PATH)) as f:
            cls.unit_text = f.read()
        cls.unit = read_unit(cls.unit_text)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).stdout.strip()

    def test_control_fields_and_dependencies_this_debian_satisfies(self):
        self.assertEqual(PACKAGE, self.field("Package"))
        self.assertEqual(VERSION, self.field("Version"))
        self.assertEqual("amd64", self.field("Architecture"))
        self.assertTrue(self.field("Maintainer"))
        self.assertTrue(self.field("Description"))
        depends = [d.strip() for d in self.field("Depends").split(",") if d.strip()]
        names = [re.match(r"[a-z0-9.+-]+", d).group(0) for d in depends]
        for needed in ("libc6", "libsqlite3-0", "libsodium23"):
            self.assertIn(needed, names)
        self.assertTrue(any(n.startswith("libpqxx") for n in names), names)
        for d in depends:
            m = re.fullmatch(r"([a-z0-9.+-]+)(?: \((>=|=|<=|>>|<<) ([^)]+)\))?", d)
            self.assertTrue(m, "unreadable dependency %r" % d)
            installed = run(["dpkg-query", "-W", "-f=${Version}", m.group(1)]).stdout.strip()
            self.assertTrue(installed, "%s is not a package of this Debian" % m.group(1))
            if m.group(2):
                op = {">=": "ge", "=": "eq", "<=": "le", ">>": "gt", "<<": "lt"}[m.group(2)]
                self.assertEqual(0, subprocess.call(["dpkg", "--compare-versions", installed, op, m.group(3)]), d)

    def test_contents_are_the_program_its_unit_settings_rotation_manual_and_copyright(self):
        listing = run(["dpkg-deb", "-c", self.deb]).stdout.splitlines()
        files = {}
        for line in listing:
            parts = line.split()
            mode, owner, path = parts[0], parts[1], parts[-1]
            self.assertEqual("root/root", owner, line)
            if not mode.startswith("d"):
                files[path] = mode
        self.assertEqual(FILES, files)
        info = run(["dpkg-deb", "-I", self.deb]).stdout
        for name in ("conffiles", "control", "md5sums", "postinst", "prerm", "postrm"):
            self.assertRegex(info, r"\n\s+\d+ bytes,\s+\d+ lines\s+\*?\s+%s\b" % name)
        self.assertNotIn("preinst", info)

    def test_conffiles_and_maintainer_scripts(self):
        with open(os.path.join(self.control, "conffiles")) as f:
            self.assertEqual(CONFFILES, f.read().split())
        for path in CONFFILES:
            self.assertTrue(os.path.isfile(self.root + path), path)
        for script in ("postinst", "prerm", "postrm"):
            path = os.path.join(self.control, script)
            self.assertTrue(os.access(path, os.X_OK), script)
            checked = run(["sh", "-n", path])
            self.assertEqual(0, checked.returncode, script + ": " + checked.stderr)

    def test_program_is_the_projects_version_and_lists_every_option(self):
        program = os.path.join(self.root, PROGRAM_PATH)
        version = run([program, "--version"])
        self.assertEqual(0, version.returncode, version.stderr)
        self.assertEqual("tallyform-receiver %s\n" % VERSION, version.stdout)
        self.assertNotIn(b".debug_info", open(program, "rb").read(), "the packaged program is not stripped")
        usage = run([program, "--help"]).stdout
        for option in ("--config", "--listen", "--db", "--log", "--stop-grace", "--metrics", "--out"):
            self.assertIn(option + " ", usage)

    def test_manual_page_renders_without_warnings(self):
        with gzip.open(os.path.join(self.root, "./usr/share/man/man1/tallyform-receiver.1.gz"), "rt") as f:
            page = f.read()
        self.assertIn('"Tallyform %s"' % VERSION, page.splitlines()[0])
        rendered = run(["groff", "-man", "-Tutf8", "-ww", "-rCHECKSTYLE=3"], input=page)
        self.assertEqual(0, rendered.returncode)
        self.assertEqual("", rendered.stderr)
        text = re.sub(".\b", "", rendered.stdout)   # without the terminal's overstriking
        for heading in ("SYNOPSIS", "OPTIONS", "SETTINGS FILE", "SIGNALS", "METRICS", "BACKUP", "FILES"):
            self.assertIn("\n" + heading + "\n", text)

    def test_unit_keys(self):
        service = self.unit.get("Service", {})
        want = {
            "Type": ["notify"],
            "DynamicUser": ["yes"],
            "StateDirectory": ["tallyform"],
            "LogsDirectory": ["tallyform"],
            "ProtectSystem": ["strict"],
            "NoNewPrivileges": ["yes"],
            "PrivateTmp": ["yes"],
            "Restart": ["on-failure"],
        }
        for key, value in want.items():
            self.assertEqual(value, service.get(key), key)
        self.assertEqual(["%s serve --config /etc/tallyform/receiver.conf" % PROGRAM_PATH[1:]],
                         service.get("ExecStart"))
        self.assertIn("-HUP $MAINPID", service.get("ExecReload", [""])[0])
        self.assertEqual(["multi-user.target"], self.unit.get("Install", {}).get("WantedBy"))
        # The shipped settings put the database and the log in the unit's own folders.
        with open(os.path.join(self.root, "./etc/tallyform/receiver.conf")) as f:
            conf = settings(f.read())
        self.assertEqual("127.0.0.1:7531", conf["listen"])
        self.assertTrue(conf["database"].startswith("/var/lib/%s/" % service["StateDirectory"][0]), conf)
        self.assertTrue(conf["log"].startswith("/var/log/%s/" % service["LogsDirectory"][0]), conf)

    def verify(self, unit_text):
        """systemd-analyze verify on a copy of the unit whose program is the
        unpacked one; returns (exit status, what it printed)."""
        folder = tempfile.mkdtemp(dir=self.folder)
        path = os.path.join(folder, "tallyform-receiver.service")
        program = os.path.join(self.root, PROGRAM_PATH[2:])
        with open(path, "w") as f:
            f.write(unit_text.replace(PROGRAM_PATH[1:] + " ", program + " "))
        # Documentation=man:... is looked up too: in the unpacked manual pages.
        env = dict(os.environ, MANPATH=os.path.join(self.root, "usr/share/man"))
        checked = run(["systemd-analyze", "verify", path], env=env)
        return checked.returncode, (checked.stdout + checked.stderr).strip()

    def test_systemd_analyze_verifies_the_unit(self):
        if shutil.which("systemd-analyze") is None:
            self.skipTest("systemd-analyze is missing (Debian package systemd, scripts/setup.sh); "
                          "the unit's keys are checked by test_unit_keys")
        probe = os.path.join(self.folder, "probe.service")
        with open(probe, "w") as f:
            f.write("[Service]\nType=oneshot\nExecStart=/bin/true\n")
        if run(["systemd-analyze", "verify", probe]).returncode != 0:
            self.skipTest("systemd-analyze cannot verify even a minimal unit in this container; "
                          "the unit's keys are checked by test_unit_keys")
        status, said = self.verify(self.unit_text)
        self.assertEqual((0, ""), (status, said))
        # The check itself: a misspelt key or a program that is not there is caught.
        for planted in (self.unit_text.replace("ProtectSystem=", "ProtectSytem="),
                        self.unit_text.replace(PROGRAM_PATH[1:] + " ", "/usr/bin/tallyform-nothere "),
                        self.unit_text.replace("man:tallyform-receiver(1)", "man:tallyform-nothere(1)")):
            self.assertNotEqual((0, ""), self.verify(planted))

    def test_logrotate_moves_the_log_and_the_receiver_writes_a_new_one(self):
        logs = os.path.join(self.folder, "logs")
        os.mkdir(logs)
        log = os.path.join(logs, "receiver.log")
        program = os.path.join(self.root, PROGRAM_PATH[2:])
        receiver = subprocess.Popen(
            [program, "serve", "--config", os.path.join(self.root, "etc/tallyform/receiver.conf"),
             "--listen", "127.0.0.1:0", "--db", os.path.join(self.folder, "registrations.db"), "--log", log],
            stdout=subprocess.PIPE, text=True)
        try:
            self.assertTrue(receiver.stdout.readline().startswith("listening on 127.0.0.1:"))
            with open(os.path.join(self.root, "etc/logrotate.d/tallyform-receiver")) as f:
                snippet = f.read()
            self.assertIn("/var/log/tallyform/*.log", snippet)
            self.assertRegex(snippet, r"\n\s*nocreate\n", "logrotate must not create the file as root")
            snippet = snippet.replace("/var/log/tallyform/", logs + "/")
            snippet = re.sub(r"(?m)^(\s*)systemctl reload tallyform-receiver\.service.*$",
                             r"\1kill -HUP %d" % receiver.pid, snippet)
            conf = os.path.join(self.folder, "logrotate.conf")
            with open(conf, "w") as f:
                f.write(snippet)
            state = os.path.join(self.folder, "logrotate.state")
            dry = run(["logrotate", "-d", "-s", state, conf])
            self.assertEqual(0, dry.returncode, dry.stderr)
            self.assertNotIn("error", dry.stderr.lower())
            rotated = run(["logrotate", "-f", "-s", state, conf])
            self.assertEqual(0, rotated.returncode, rotated.stderr)
            self.assertTrue(os.path.isfile(log + ".1"))
            end = time.time() + 5
            while time.time() < end and not (os.path.isfile(log) and "log reopened" in open(log).read()):
                time.sleep(0.05)
            self.assertIn("log reopened", open(log).read())
            self.assertIn("listening on 127.0.0.1:", open(log + ".1").read())
        finally:
            receiver.send_signal(signal.SIGTERM)
            self.assertEqual(0, receiver.wait(timeout=10))

    def test_installs_into_and_leaves_a_private_dpkg_root(self):
        root = os.path.join(self.folder, "dpkg-root")
        admin = os.path.join(root, "var/lib/dpkg")
        os.makedirs(os.path.join(admin, "info"))
        os.makedirs(os.path.join(admin, "updates"))
        for name in ("status", "available"):
            open(os.path.join(admin, name), "w").close()
        dpkg = ["dpkg", "--root=" + root, "--force-script-chrootless", "--force-depends", "--force-not-root"]
        installed = run(dpkg + ["-i", self.deb])
        self.assertEqual(0, installed.returncode, installed.stdout + installed.stderr)
        status = run(dpkg + ["-s", PACKAGE]).stdout
        self.assertIn("Status: install ok installed", status)
        for path in CONFFILES:
            self.assertRegex(status, r"\n %s [0-9a-f]{32}\n" % re.escape(path))
            self.assertTrue(os.path.isfile(root + path), path)
        self.assertTrue(os.access(os.path.join(root, PROGRAM_PATH[2:]), os.X_OK))
        removed = run(dpkg + ["-r", PACKAGE])
        self.assertEqual(0, removed.returncode, removed.stderr)
        self.assertFalse(os.path.exists(os.path.join(root, PROGRAM_PATH[2:])))
        self.assertTrue(os.path.isfile(root + CONFFILES[0]), "removing keeps the settings")
        purged = run(dpkg + ["-P", PACKAGE])
        self.assertEqual(0, purged.returncode, purged.stderr)
        self.assertFalse(os.path.exists(root + CONFFILES[0]), "purging takes the settings")


if __name__ == "__main__":
    unittest.main(verbosity=2)
