#!/usr/bin/env python3
"""The web console in a real browser (Debian's chromium, headless, through
chromedriver): a registration made by the sample host on the real screens
and sent by our support library under Wine, beside records from the
protocol client (one of them hostile), is found, opened, counted in the
overview's charts and exported in both CSVs; a wrong password is refused and
hostile text shows as text. The test starts the receiver with its console
and the browser on 127.0.0.1 and stops them. Screenshots of each page go
to TALLYFORM_SCREENSHOTS (default: the test's scratch folder)."""

import csv
import io
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tfrp  # noqa: E402

RECEIVER = os.environ.get("TALLYFORM_RECEIVER", "")
TOP = os.environ.get("TALLYFORM_TOP", "")
WINDOWS_BIN = os.environ.get("TALLYFORM_WINDOWS_BIN", "")
SHOTS = os.environ.get("TALLYFORM_SCREENSHOTS", "")
PASSWORD = "open sesame 42"
HOSTILE_FIRST = "<script>alert(1)</script>"   # as long as a first name may be
HOSTILE_LAST = "<svg onload=alert(2)>"

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.common.exceptions import NoAlertPresentException
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select, WebDriverWait
    from selenium.webdriver.support.expected_conditions import staleness_of
except ImportError as e:   # fail loudly, never skip
    raise SystemExit("python3-selenium is missing: %s" % e)


def need(path, what):
    if not path or not os.path.exists(path):
        raise SystemExit("missing %s: %r" % (what, path))


class ConsoleInBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        need(RECEIVER, "the receiver program (TALLYFORM_RECEIVER)")
        need(os.path.join(WINDOWS_BIN, "samplehost.exe"), "the sample host (TALLYFORM_WINDOWS_BIN)")
        need(os.path.join(TOP, "tools", "wine-run"), "tools/wine-run (TALLYFORM_TOP)")
        need("/usr/bin/chromium", "Debian's chromium")
        need("/usr/bin/chromedriver", "Debian's chromium-driver")
        cls.folder = tempfile.mkdtemp(prefix="tallyform-console-")
        cls.shots = SHOTS or os.path.join(cls.folder, "shots")
        os.makedirs(cls.shots, exist_ok=True)
        cls.downloads = os.path.join(cls.folder, "downloads")
        os.makedirs(cls.downloads)
        cls.db = os.path.join(cls.folder, "registrations.db")
        cls.password_file = os.path.join(cls.folder, "console.password")
        subprocess.run([RECEIVER, "set-password", "--console-password-file", cls.password_file],
                       input=(PASSWORD + "\n").encode(), check=True, timeout=60,
                       stdout=subprocess.DEVNULL)
        cls.receiver = tfrp.Receiver(RECEIVER, cls.folder, cls.db, "receiver",
                                     ["--console", "127.0.0.1:0",
                                      "--console-password-file", cls.password_file])
        cls.receiver.start()
        cls.base = "http://127.0.0.1:%d" % cls.receiver.console_port
        cls.browser = None
        try:
            cls.send_through_the_dll()
            cls.send_through_the_client()
            cls.browser = cls.start_browser()
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        if cls.browser is not None:
            cls.browser.quit()
            cls.browser = None
        cls.receiver.stop()
        shutil.rmtree(cls.folder, ignore_errors=True)

    @classmethod
    def send_through_the_dll(cls):
        """The sample host's autopilot fills the real screens and chooses
        Send; our DOVIRIR.dll sends the record over TCP to the receiver."""
        host = os.path.join(cls.folder, "host")
        shutil.copytree(WINDOWS_BIN, host)
        with open(os.path.join(host, "dovirir.ini"), "w", newline="") as f:
            f.write("[Library]\r\nTransport = tcp\r\nHost = 127.0.0.1\r\nPort = %d\r\n"
                    "Reply Timeout = 10\r\n" % cls.receiver.port)
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env["WINEPREFIX"] = os.environ.get("TALLYFORM_WINEPREFIX", os.path.join(TOP, ".wine"))
        # A wineserver this test starts is ended again before the test goes
        # on, so that it is not left to the Wine tests that may follow.
        ours = subprocess.run(["wineserver", "-k0"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode != 0
        try:
            run = subprocess.run(["timeout", "240", os.path.join(TOP, "tools", "wine-run"),
                                  "samplehost.exe", "--scripted", "--send"], cwd=host, env=env,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                 stdin=subprocess.DEVNULL, timeout=300)
        finally:
            if ours:
                subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
                subprocess.run(["wineserver", "-w"], env=env, timeout=60)
        out = run.stdout.decode(errors="replace")
        if "registered=1" not in out:
            raise AssertionError("the sample host did not register:\n" + out + cls.receiver.output())

    @classmethod
    def send_through_the_client(cls):
        def send(fields):
            answer = tfrp.deliver(cls.receiver.port, fields[0][3:], tfrp.join_record(fields))
            if not answer.startswith("ACK "):
                raise AssertionError(answer)
            return tfrp.receipt_of(answer)

        cls.hostile = send(tfrp.sample_fields(first=HOSTILE_FIRST)[:2] + [HOSTILE_LAST] +
                           tfrp.sample_fields()[3:])
        cls.yes = send(tfrp.sample_fields("-yes", first="Yolanda"))
        cls.no = send(tfrp.sample_fields("-no", first="Norbert", product_code="TF1GLX"))
        without = tfrp.sample_fields("-nohw", first="Hugo")
        for i in range(17, 24):
            without[i] = ""
        without[26:36] = ["X"] * 10
        cls.without_hardware = send(without)
        for receipt, answer in ((cls.yes, "yes"), (cls.no, "no")):
            subprocess.run([RECEIVER, "set-disclosure", "--db", cls.db, "--receipt", str(receipt),
                            "--answer", answer], check=True, timeout=60, stdout=subprocess.DEVNULL)

    @classmethod
    def start_browser(cls):
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--disable-dev-shm-usage", "--window-size=1100,820",
                     "--user-data-dir=" + os.path.join(cls.folder, "profile")]:
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")   # chromium's sandbox refuses root
        options.add_experimental_option("prefs", {
            "download.default_directory": cls.downloads,
            "download.prompt_for_download": False,
        })
        service = Service(executable_path="/usr/bin/chromedriver",
                          log_path=os.path.join(cls.folder, "chromedriver.log"))
        browser = webdriver.Chrome(service=service, options=options)
        browser.set_page_load_timeout(60)
        return browser

    # --- helpers --------------------------------------------------------------

    def open(self, path):
        self.browser.get(self.base + path)

    def ready(self):
        # One script call reads the state, so a page replaced while waiting
        # is read afresh rather than through an element of the old one.
        WebDriverWait(self.browser, 30).until(lambda b: b.execute_script(
            "return document.body !== null && document.body.getAttribute('data-ready') === '1'"))

    def click_and_wait(self, element):
        """Clicks what submits a form or follows a link and waits until the
        page it was on has been replaced."""
        page = self.browser.find_element(By.TAG_NAME, "html")
        element.click()
        WebDriverWait(self.browser, 30).until(staleness_of(page))

    def shot(self, name):
        self.browser.save_screenshot(os.path.join(self.shots, "console-%s.png" % name))

    def log_in(self, password):
        self.open("/login")
        self.browser.find_element(By.ID, "password").send_keys(password)
        self.click_and_wait(self.browser.find_element(By.ID, "login"))

    def no_alert(self):
        """Nothing the hostile record holds ran: no alert is open."""
        with self.assertRaises(NoAlertPresentException):
            self.browser.switch_to.alert.text

    def rows(self):
        return self.browser.find_elements(By.CSS_SELECTOR, "#registrations tbody tr")

    def cells(self, row):
        return [td.text for td in row.find_elements(By.TAG_NAME, "td")]

    def download(self, link_id, name):
        for f in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, f))
        self.browser.find_element(By.ID, link_id).click()
        path = os.path.join(self.downloads, name)
        end = time.time() + 30
        while time.time() < end:
            if os.path.exists(path) and not any(f.endswith(".crdownload") for f in os.listdir(self.downloads)):
                with open(path, encoding="utf-8", newline="") as f:
                    text = f.read()
                rows = list(csv.reader(io.StringIO(text)))
                return text, rows
            time.sleep(0.1)
        raise AssertionError("no download of %s: %r" % (name, os.listdir(self.downloads)))

    # --- the test ---------------------------------------------------------------

    def test_console(self):
        b = self.browser
        # Nothing without the password.
        self.open("/")
        self.assertTrue(b.current_url.endswith("/login"), b.current_url)
        self.shot("login")
        self.log_in("open sesame 43")
        self.assertTrue(b.current_url.endswith("/login"), b.current_url)
        self.assertEqual(b.find_element(By.ID, "login-error").text, "Wrong password.")
        self.assertEqual(b.get_cookies(), [])
        self.open("/overview")
        self.assertTrue(b.current_url.endswith("/login"), b.current_url)

        self.log_in(PASSWORD)
        self.ready()
        self.assertEqual(b.current_url, self.base + "/")
        cookie = b.get_cookie("tallyform_session")
        self.assertTrue(cookie["httpOnly"])
        self.assertEqual(cookie["sameSite"], "Strict")
        self.assertEqual(b.execute_script("return document.cookie"), "")   # out of the page's reach

        # The list: newest first, the DLL's registration first sent.
        rows = self.rows()
        self.assertEqual(len(rows), 5)
        receipts = [int(r.get_attribute("data-receipt")) for r in rows]
        self.assertEqual(receipts, sorted(receipts, reverse=True))
        dll = rows[-1]
        self.assertEqual(self.cells(dll)[2:7], ["SKR", "Anne", "Marie", "Fairhaven", "Usa"])
        # Consent: marked where the answer is not Yes, with where it came
        # from. The DLL's player answered Yes on the hardware screen; the two
        # the maker typed in with set-disclosure.
        marks = {int(r.get_attribute("data-receipt")): (r.get_attribute("class"), self.cells(r)[7])
                 for r in rows}
        self.assertEqual(marks[self.yes], ("", "Yes (maker)"))
        self.assertEqual(marks[self.no], ("no-third-parties", "No (maker)"))
        self.assertEqual(marks[receipts[-1]], ("", "Yes (player)"))
        self.assertEqual(marks[self.hostile], ("no-third-parties", "No answer (not shared)"))
        # The hostile record shows its text and runs nothing.
        hostile = [r for r in rows if int(r.get_attribute("data-receipt")) == self.hostile][0]
        self.assertEqual(self.cells(hostile)[3:5], [HOSTILE_FIRST, HOSTILE_LAST])
        self.no_alert()
        self.assertEqual(b.find_elements(By.CSS_SELECTOR, "#registrations svg, #registrations script"), [])
        self.shot("list")

        # Full export of the whole list: every registration, with its answer.
        text, full = self.download("export-full", "registrations.csv")
        self.assertTrue(text.endswith("\r\n"))
        self.assertEqual(full[0][:6], ["receipt", "received", "product", "peer",
                                       "disclose to third parties", "product code"])
        self.assertEqual(len(full[0]), 41)
        self.assertEqual(sorted(int(r[0]) for r in full[1:]), sorted(receipts))
        by_receipt = {int(r[0]): r for r in full[1:]}
        self.assertEqual(by_receipt[self.no][4], "no")
        self.assertEqual(by_receipt[self.hostile][6], HOSTILE_FIRST)
        self.assertEqual(by_receipt[receipts[-1]][5:8], ["TF1SKR", "Anne", "Marie"])
        self.assertEqual(by_receipt[receipts[-1]][4], "yes")
        # Third-party export: only the registrations answered Yes.
        _, third = self.download("export-third-party", "registrations-third-party.csv")
        self.assertEqual(third[0], full[0])
        self.assertEqual([int(r[0]) for r in third[1:]], [self.yes, receipts[-1]])

        # Search by name, then by product and date, and export as filtered.
        box = b.find_element(By.ID, "f-name")
        box.send_keys("marie")
        self.click_and_wait(b.find_element(By.ID, "f-search"))
        self.ready()
        self.assertEqual([self.cells(r)[2] for r in self.rows()], ["SKR"])
        _, filtered = self.download("export-full", "registrations.csv")
        self.assertEqual([r[2] for r in filtered[1:]], ["SKR"])
        today = time.strftime("%Y-%m-%d", time.gmtime())
        self.open("/?product=GLX&from=%s&to=%s" % (today, today))
        self.ready()
        self.assertEqual([int(r.get_attribute("data-receipt")) for r in self.rows()], [self.no])
        self.open("/?product=GLX&to=2000-01-01")
        self.ready()
        self.assertEqual(self.rows(), [])

        # The DLL's registration opened: all 36 fields under their names.
        self.open("/")
        self.ready()
        self.rows()[-1].find_element(By.TAG_NAME, "a").click()
        WebDriverWait(b, 30).until(lambda d: "/record" in d.current_url)
        fields = b.find_elements(By.CSS_SELECTOR, "#record-fields tbody tr")
        self.assertEqual(len(fields), 36)
        names = [r.find_element(By.TAG_NAME, "th").text for r in fields]
        self.assertEqual(names[:3], ["product code", "first name", "last name"])
        self.assertEqual(names[6], "ZIP or postal code")
        self.assertEqual(names[35], "code position 12")
        value = {i + 1: b.find_element(By.ID, "field-%d" % (i + 1)).text for i in range(36)}
        self.assertEqual([value[1], value[2], value[3], value[5], value[7]],
                         ["TF1SKR", "Anne", "Marie", "Fairhaven", "97555"])
        self.assertEqual(value[22], "04")    # the autopilot's Sound Blaster
        self.assertEqual(value[35], "1")     # hardware included
        self.assertEqual(b.find_element(By.ID, "meta-product").text, "SKR")
        self.assertEqual(b.find_element(By.ID, "disclosure-answer").text, "Yes, from the player")
        self.assertEqual(b.find_elements(By.CSS_SELECTOR, "#audit tbody tr"), [])
        dll_fields = value
        b.set_window_size(1100, 1280)   # the whole record in one picture
        self.shot("record")
        b.set_window_size(1100, 820)

        self.open("/record?receipt=%d" % self.hostile)
        self.assertEqual(b.find_element(By.ID, "field-2").text, HOSTILE_FIRST)
        self.assertEqual(b.find_element(By.ID, "field-3").text, HOSTILE_LAST)
        self.no_alert()
        self.assertEqual(b.find_elements(By.CSS_SELECTOR, "main svg, main script"), [])

        # The answer of a mailed card typed in on the record page: kept as
        # the maker's, with who and when in the audit trail below it.
        self.assertEqual(b.find_element(By.ID, "disclosure-answer").text, "No answer (not shared)")
        Select(b.find_element(By.ID, "disclosure-choice")).select_by_value("no")
        b.find_element(By.ID, "disclosure-save").click()
        WebDriverWait(b, 30).until(
            lambda d: d.find_element(By.ID, "disclosure-answer").text == "No, typed in by the maker")
        self.assertTrue(b.current_url.endswith("/record?receipt=%d" % self.hostile), b.current_url)
        audit = [[c.text for c in r.find_elements(By.TAG_NAME, "td")]
                 for r in b.find_elements(By.CSS_SELECTOR, "#audit tbody tr")]
        self.assertEqual(len(audit), 1)
        self.assertEqual(audit[0][1:], ["console:127.0.0.1", "disclosure", "no"])
        self.assertRegex(audit[0][0], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")

        # The overview's charts hold what the records say.
        self.open("/overview")
        self.ready()

        def chart(key):
            data = b.execute_script(
                "var c = Chart.getChart(document.getElementById('chart-' + arguments[0]));"
                "return c ? {labels: c.data.labels, counts: c.data.datasets[0].data} : null;", key)
            self.assertIsNotNone(data, key)
            return dict(zip(data["labels"], data["counts"]))

        self.assertEqual(chart("per-day"), {today: 5})
        self.assertEqual(chart("per-product"), {"SKR": 1, "DMO": 3, "GLX": 1})
        # Four carry the hardware (the one without counts in no share).
        processor = {"3": "80486", "4": "80586", "2": "80386", "1": "80286"}.get(dll_fields[27], "Unknown")
        expected_processor = {"80486": 3}
        expected_processor[processor] = expected_processor.get(processor, 0) + 1
        self.assertEqual(chart("processor"), expected_processor)
        self.assertEqual(chart("sound_card"), {"SoundBlaster": 4})
        self.assertEqual(sum(chart("memory").values()), 4)
        self.assertEqual(chart("windows").get("Windows 3.11"), 3)
        self.assertEqual(sum(chart("mouse").values()), 4)
        self.assertEqual(sum(chart("display").values()), 4)
        self.assertEqual(b.find_element(By.ID, "overview-summary").text,
                         "5 registrations, 4 of them with the hardware information")
        # Every script the pages load is the console's own.
        sources = b.execute_script("return Array.from(document.scripts).map(s => s.src)")
        self.assertEqual(sources, [self.base + "/static/chart.js", self.base + "/static/console.js"])
        self.shot("overview")

        # Log out: the session is gone.
        b.find_element(By.ID, "logout").click()
        WebDriverWait(b, 30).until(lambda d: d.current_url.endswith("/login"))
        self.open("/")
        self.assertTrue(b.current_url.endswith("/login"), b.current_url)


if __name__ == "__main__":
    unittest.main(verbosity=2)
