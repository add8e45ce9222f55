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
import http.server
import io
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tfrp  # noqa: E402

# The record line's field count and the number of its first code field.
FIELDS = tfrp.line_text_fields() + tfrp.CODE_CHARS
CODE_FIRST = tfrp.line_text_fields() + 1

RECEIVER = os.environ.get("TALLYFORM_RECEIVER", "")
TOP = os.environ.get("TALLYFORM_TOP", "")
WINDOWS_BIN = os.environ.get("TALLYFORM_WINDOWS_BIN", "")
SHOTS = os.environ.get("TALLYFORM_SCREENSHOTS", "")
PASSWORD = "open sesame 42"
HOSTILE_FIRST = "<script>alert(1)</script>"   # as long as a first name may be
HOSTILE_LAST = "<svg onload=alert(2)>"
# Values a spreadsheet would run as formulas, as a player may type them.
FORMULA_ADDRESS = '=HYPERLINK("//e.x","go")'
FORMULA_INTERNET = "-2+3+cmd|'/C x'!A0"
FORMULA_CITY = "@SUM(A1:A9)"
# The zone the browser shows times in: far from UTC, no daylight saving.
BROWSER_ZONE = "Asia/Tokyo"
BROWSER_ZONE_HOURS = 9

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.common.exceptions import (JavascriptException, NoAlertPresentException,
                                            NoSuchElementException, StaleElementReferenceException)
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select, WebDriverWait
    from selenium.webdriver.support.expected_conditions import staleness_of
except ImportError as e:   # fail loudly, never skip
    raise SystemExit("python3-selenium is missing: %s" % e)

# Whatever a page does to itself while a wait reads it (it may be replaced
# between two calls), the wait reads again.
REPLACED = (StaleElementReferenceException, NoSuchElementException, JavascriptException)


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

        hostile = (tfrp.sample_fields(first=HOSTILE_FIRST)[:2] + [HOSTILE_LAST] +
                   tfrp.sample_fields()[3:])
        hostile[3], hostile[4], hostile[8] = FORMULA_ADDRESS, FORMULA_CITY, FORMULA_INTERNET
        cls.hostile = send(hostile)
        cls.yes = send(tfrp.sample_fields("-yes", first="Yolanda"))
        cls.no = send(tfrp.sample_fields("-no", first="Norbert", product_code="TF1GLX"))
        without = tfrp.sample_fields("-nohw", first="Hugo")
        for i in range(17, 24):
            without[i] = ""
        without[CODE_FIRST + 1:FIELDS] = ["X"] * (FIELDS - CODE_FIRST - 1)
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
        browser.execute_cdp_cmd("Emulation.setTimezoneOverride", {"timezoneId": BROWSER_ZONE})
        return browser

    # --- helpers --------------------------------------------------------------
    # Every wait reads the page's state in one script call and reads again
    # when the page was replaced under it, so a reload never breaks a wait.

    def wait(self, condition, what, seconds=30):
        return WebDriverWait(self.browser, seconds, poll_frequency=0.05,
                             ignored_exceptions=REPLACED).until(condition, "waiting for " + what)

    READY = ("return document.readyState === 'complete' && !!document.body && "
             "document.body.dataset.ready === '1' && !window.__tallyformLeft;")

    def ready(self):
        self.wait(lambda b: b.execute_script(self.READY), "the page's data")

    def leave(self, action, scripted=True):
        """Runs action, which loads another page, and waits for that page
        (never the one it left) to be complete, with its data when scripted."""
        self.browser.execute_script("window.__tallyformLeft = true;")
        action()
        if scripted:
            self.ready()
        else:
            self.wait(lambda b: b.execute_script(
                "return document.readyState === 'complete' && !window.__tallyformLeft;"), "the next page")

    def open(self, path, scripted=False):
        self.leave(lambda: self.browser.get(self.base + path), scripted)

    def click(self, element_id, scripted=True):
        self.leave(lambda: self.browser.find_element(By.ID, element_id).click(), scripted)

    def text(self, element_id):
        return self.browser.execute_script(
            "var e = document.getElementById(arguments[0]); return e ? e.textContent : null;", element_id)

    def shot(self, name):
        self.browser.save_screenshot(os.path.join(self.shots, "console-%s.png" % name))

    def log_in(self, password, scripted=False):
        self.open("/login")
        self.browser.find_element(By.ID, "password").send_keys(password)
        self.click("login", scripted)

    def signed_in(self):
        self.open("/", scripted=False)
        if self.browser.current_url.endswith("/login"):
            self.log_in(PASSWORD, scripted=True)
        else:
            self.ready()

    def no_alert(self):
        """Nothing the hostile record holds ran: no alert is open."""
        with self.assertRaises(NoAlertPresentException):
            self.browser.switch_to.alert.text

    def rows(self):
        """The list's rows, read in one call: receipt, class and cell texts."""
        return self.browser.execute_script(
            "return Array.from(document.querySelectorAll('#registrations tbody tr')).map(function (tr) {"
            "  return {receipt: parseInt(tr.dataset.receipt, 10), cls: tr.className,"
            "          cells: Array.from(tr.cells).map(function (td) { return td.textContent; }),"
            "          titles: Array.from(tr.cells).map(function (td) {"
            "            var t = td.querySelector('time'); return t ? t.title : ''; })}; });")

    def cells(self, row):
        return row["cells"]

    def download(self, link_id, name):
        for f in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, f))
        self.wait(lambda b: b.find_element(By.ID, link_id), link_id).click()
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

    def test_a_console(self):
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

        self.log_in(PASSWORD, scripted=True)
        self.assertEqual(b.current_url, self.base + "/")
        cookie = b.get_cookie("tallyform_session")
        self.assertTrue(cookie["httpOnly"])
        self.assertEqual(cookie["sameSite"], "Strict")
        self.assertEqual(b.execute_script("return document.cookie"), "")   # out of the page's reach

        # The list: newest first, the DLL's registration first sent.
        rows = self.rows()
        self.assertEqual(len(rows), 5)
        receipts = [r["receipt"] for r in rows]
        self.assertEqual(receipts, sorted(receipts, reverse=True))
        dll = rows[-1]
        self.assertEqual(self.cells(dll)[2:7], ["SKR", "Anne", "Marie", "Fairhaven", "Usa"])
        # Consent: marked where the answer is not Yes, with where it came
        # from. The DLL's player answered Yes on the hardware screen; the two
        # the maker typed in with set-disclosure.
        marks = {r["receipt"]: (r["cls"], self.cells(r)[7]) for r in rows}
        self.assertEqual(marks[self.yes], ("", "Yes (maker)"))
        self.assertEqual(marks[self.no], ("no-third-parties", "No (maker)"))
        self.assertEqual(marks[receipts[-1]], ("", "Yes (player)"))
        self.assertEqual(marks[self.hostile], ("no-third-parties", "No answer (not shared)"))
        # The hostile record shows its text and runs nothing.
        hostile = [r for r in rows if r["receipt"] == self.hostile][0]
        self.assertEqual(self.cells(hostile)[3:5], [HOSTILE_FIRST, HOSTILE_LAST])
        self.no_alert()
        self.assertEqual(b.find_elements(By.CSS_SELECTOR, "#registrations svg, #registrations script"), [])
        self.shot("list")

        # Full export of the whole list: every registration, with its answer.
        text, full = self.download("export-full", "registrations.csv")
        self.assertTrue(text.endswith("\r\n"))
        self.assertEqual(full[0][:6], ["receipt", "received", "product", "peer",
                                       "disclose to third parties", "product code"])
        self.assertEqual(len(full[0]), 5 + FIELDS)  # receipt, received, product, peer, answer, the fields
        self.assertEqual(sorted(int(r[0]) for r in full[1:]), sorted(receipts))
        by_receipt = {int(r[0]): r for r in full[1:]}
        self.assertEqual(by_receipt[self.no][4], "no")
        self.assertEqual(by_receipt[self.hostile][6], HOSTILE_FIRST)
        self.assertEqual(by_receipt[receipts[-1]][5:8], ["TF1SKR", "Anne", "Marie"])
        # What a spreadsheet would run is exported behind an apostrophe.
        self.assertEqual([by_receipt[self.hostile][i] for i in (8, 9, 13)],
                         ["'" + FORMULA_ADDRESS, "'" + FORMULA_CITY, "'" + FORMULA_INTERNET])
        self.assertEqual(by_receipt[receipts[-1]][4], "yes")
        # Third-party export: only the registrations answered Yes.
        _, third = self.download("export-third-party", "registrations-third-party.csv")
        self.assertEqual(third[0], full[0])
        self.assertEqual([int(r[0]) for r in third[1:]], [self.yes, receipts[-1]])

        # Search by name, then by product and date, and export as filtered.
        box = b.find_element(By.ID, "f-name")
        box.send_keys("marie")
        self.click("f-search")
        self.assertEqual([self.cells(r)[2] for r in self.rows()], ["SKR"])
        _, filtered = self.download("export-full", "registrations.csv")
        self.assertEqual([r[2] for r in filtered[1:]], ["SKR"])
        today = time.strftime("%Y-%m-%d", time.gmtime())
        self.open("/?product=GLX&from=%s&to=%s" % (today, today), scripted=True)
        self.assertEqual([r["receipt"] for r in self.rows()], [self.no])
        self.open("/?product=GLX&to=2000-01-01", scripted=True)
        self.assertEqual(self.rows(), [])

        # The DLL's registration opened: all the line's fields under their names.
        self.open("/", scripted=True)
        self.leave(lambda: b.find_elements(By.CSS_SELECTOR, "#registrations tbody tr a")[-1].click())
        self.assertIn("/record", b.current_url)
        fields = b.find_elements(By.CSS_SELECTOR, "#record-fields tbody tr")
        self.assertEqual(len(fields), FIELDS)
        names = [r.find_element(By.TAG_NAME, "th").text for r in fields]
        self.assertEqual(names[:3], ["product code", "first name", "last name"])
        self.assertEqual(names[6], "ZIP or postal code")
        self.assertEqual(names[FIELDS - 1], "code position 12")
        value = {i + 1: b.find_element(By.ID, "field-%d" % (i + 1)).text for i in range(FIELDS)}
        self.assertEqual([value[1], value[2], value[3], value[5], value[7]],
                         ["TF1SKR", "Anne", "Marie", "Fairhaven", "97555"])
        self.assertEqual(value[22], "04")    # the autopilot's Sound Blaster
        self.assertEqual(value[CODE_FIRST + 10], "1")  # code position 11: hardware included
        self.assertEqual(b.find_element(By.ID, "meta-product").text, "SKR")
        self.assertEqual(self.text("disclosure-answer"), "Yes, from the player")
        self.assertEqual(b.find_elements(By.CSS_SELECTOR, "#audit tbody tr"), [])
        dll_fields = value
        b.set_window_size(1100, 1280)   # the whole record in one picture
        self.shot("record")
        b.set_window_size(1100, 820)

        self.open("/record?receipt=%d" % self.hostile)
        self.assertEqual(b.find_element(By.ID, "field-2").text, HOSTILE_FIRST)
        # The record page shows the values as they came.
        self.assertEqual([self.text("field-4"), self.text("field-5"), self.text("field-9")],
                         [FORMULA_ADDRESS, FORMULA_CITY, FORMULA_INTERNET])
        self.assertEqual(b.find_element(By.ID, "field-3").text, HOSTILE_LAST)
        self.no_alert()
        self.assertEqual(b.find_elements(By.CSS_SELECTOR, "main svg, main script"), [])

        # The answer of a mailed card typed in on the record page: kept as
        # the maker's, with who and when in the audit trail below it.
        self.assertEqual(self.text("disclosure-answer"), "No answer (not shared)")
        Select(b.find_element(By.ID, "disclosure-choice")).select_by_value("no")
        self.click("disclosure-save", scripted=False)
        self.assertEqual(self.text("disclosure-answer"), "No, typed in by the maker")
        self.assertTrue(b.current_url.endswith("/record?receipt=%d" % self.hostile), b.current_url)
        audit = b.execute_script(
            "return Array.from(document.querySelectorAll('#audit tbody tr'))"
            ".map(r => Array.from(r.cells).map(c => c.textContent));")
        self.assertEqual(len(audit), 1)
        self.assertEqual(audit[0][1:], ["console:127.0.0.1", "disclosure", "no"])
        self.assertRegex(audit[0][0], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")

        # The overview's charts hold what the records say.
        self.open("/overview", scripted=True)

        def chart(key):
            data = b.execute_script(
                "var c = Chart.getChart(document.getElementById('chart-' + arguments[0]));"
                "return c ? {labels: c.data.labels, counts: c.data.datasets[0].data} : null;", key)
            self.assertIsNotNone(data, key)
            return dict(zip(data["labels"], data["counts"]))

        self.assertEqual(chart("per-day"), {today: 5})
        self.assertEqual(chart("per-product"), {"SKR": 1, "DMO": 3, "GLX": 1})
        # Four carry the hardware (the one without counts in no share).
        processor = {"3": "80486", "4": "80586", "2": "80386", "1": "80286"}.get(dll_fields[CODE_FIRST + 2], "Unknown")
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
        self.click("logout", scripted=False)
        self.assertTrue(b.current_url.endswith("/login"), b.current_url)
        self.open("/")
        self.assertTrue(b.current_url.endswith("/login"), b.current_url)

    def test_b_list(self):
        """Sorting, times in the browser's zone, page size, the product
        picker, clearing, the server's reasons and the empty results."""
        b = self.browser
        self.signed_in()
        # Times: the browser's zone shown, UTC on hover.
        row = self.rows()[0]
        utc = row["titles"][1]
        self.assertRegex(utc, r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC$")
        shown_hour = int(b.execute_script(
            "return new Date(arguments[0].replace(' UTC', 'Z').replace(' ', 'T')).getHours();", utc))
        self.assertEqual(shown_hour, (int(utc[11:13]) + BROWSER_ZONE_HOURS) % 24)
        self.assertNotIn("UTC", row["cells"][1])
        self.assertNotIn(utc[:10], row["cells"][1])   # not the stored form

        # Sorting by a heading, then the other way round.
        self.click("sort-last_name")
        names = [r["cells"][4] for r in self.rows()]
        self.assertEqual(names, sorted(names, key=lambda n: n.lower()))
        self.assertEqual(b.execute_script(
            "return document.querySelector('th[data-sort=last_name]').getAttribute('aria-sort')"), "ascending")
        self.click("sort-last_name")
        self.assertEqual([r["cells"][4] for r in self.rows()], names[::-1])
        self.click("sort-receipt")
        receipts = [r["receipt"] for r in self.rows()]
        self.assertEqual(receipts, sorted(receipts, reverse=True))

        # Page size: two to a page, with the way on.
        self.open("/?per-page=2", scripted=True)
        self.assertEqual(len(self.rows()), 2)
        self.assertEqual(self.text("page-at"), "page 1 of 3")
        self.click("page-next")
        self.assertEqual(len(self.rows()), 2)
        self.assertIn("page=2", b.current_url)
        self.assertIn("per-page=2", b.current_url)
        self.open("/", scripted=True)
        Select(b.find_element(By.ID, "f-per-page")).select_by_visible_text("25")
        self.click("f-search")
        self.assertIn("per-page=25", b.current_url)

        # The product picker offers every product; a search takes any case.
        choices = b.execute_script(
            "return Array.from(document.querySelectorAll('#product-choices option')).map(o => o.value)")
        self.assertEqual(sorted(choices), ["DMO", "GLX", "SKR"])
        b.find_element(By.ID, "f-product").send_keys("glx")
        self.click("f-search")
        self.assertEqual([r["receipt"] for r in self.rows()], [self.no])
        self.assertEqual(b.find_element(By.ID, "f-product").get_attribute("value"), "glx")

        # No result: said so, with the way back.
        b.find_element(By.ID, "f-name").send_keys("nobody at all")
        self.click("f-search")
        self.assertEqual(self.rows(), [])
        self.assertEqual(b.execute_script(
            "var e = document.getElementById('empty'); return [e.hidden, e.dataset.kind];"), [False, "no-match"])
        self.assertIn("No registration matches this search.", self.text("empty"))
        self.shot("list-no-match")
        self.click("f-clear")
        self.assertEqual(b.current_url, self.base + "/")
        self.assertEqual(len(self.rows()), 5)
        self.assertEqual(b.find_element(By.ID, "f-name").get_attribute("value"), "")

        # A search the server refuses shows the server's reason.
        self.open("/?from=2026-02-31", scripted=True)
        self.assertEqual(self.text("summary"), "The search could not be made: from must be a date YYYY-MM-DD.")

        # An address with no page: the console's own 404 page; its icon.
        self.open("/no-such-page")
        self.assertEqual(self.text("not-found"), "The console has no page at this address.")
        self.shot("not-found")
        icon = b.execute_async_script(
            "var done = arguments[0]; fetch('/favicon.ico').then(r => r.text().then(t => "
            "done([r.status, r.headers.get('Content-Type'), t.indexOf('<svg') === 0])));")
        self.assertEqual(icon, [200, "image/svg+xml", True])
        self.assertEqual(b.execute_script(
            "return document.querySelector('link[rel=icon]').getAttribute('href')"), "/static/favicon.svg")

    def test_c_record(self):
        """The codes in words, the neighbours in the list's order, and Back
        to the same filter and page."""
        b = self.browser
        self.signed_in()
        self.open("/?sort=first_name&order=asc&per-page=2&page=2", scripted=True)
        listed = [r["receipt"] for r in self.rows()]
        self.open("/?sort=first_name&order=asc&per-page=50", scripted=True)
        order = [r["receipt"] for r in self.rows()]
        self.assertEqual(order[2:4], listed)
        self.open("/?sort=first_name&order=asc&per-page=2&page=2", scripted=True)
        self.leave(lambda: b.find_elements(By.CSS_SELECTOR, "#registrations tbody tr a")[0].click())
        self.assertEqual(self.text("meta-receipt"), str(order[2]))
        self.click("record-older")
        self.assertEqual(self.text("meta-receipt"), str(order[3]))
        self.click("record-newer")
        self.click("record-newer")
        self.assertEqual(self.text("meta-receipt"), str(order[1]))
        self.click("record-back")
        self.assertEqual([r["receipt"] for r in self.rows()], order[0:2])   # its own page, page 1
        self.assertIn("sort=first_name", b.current_url)
        self.assertIn("per-page=2", b.current_url)

        # The sample host's registration: the sound card and the code in words.
        dll = min(order)
        self.open("/record?receipt=%d" % dll, scripted=True)
        self.assertEqual(self.text("meaning-22"), "SoundBlaster")
        meanings = [self.text("meaning-%d" % n) for n in range(CODE_FIRST, FIELDS + 1)]
        self.assertTrue(all(meanings), meanings)
        self.assertEqual(meanings[10], "Hardware information included")
        self.assertNotIn("Unknown", meanings[2])   # the processor the survey found
        received = b.execute_script(
            "var t = document.querySelector('#meta-received time'); return [t.textContent, t.title];")
        self.assertTrue(received[1].endswith(" UTC"), received)
        self.assertNotIn("UTC", received[0])
        b.set_window_size(1100, 1500)   # the whole record in one picture
        self.shot("record")
        b.set_window_size(1100, 820)

    def test_d_overview(self):
        """Counts with their shares, legends in order, every day of a range,
        a range for each chart, colours told apart."""
        b = self.browser
        self.signed_in()
        self.open("/overview", scripted=True)

        def legend(key):
            return b.execute_script(
                "var c = Chart.getChart(document.getElementById('chart-' + arguments[0]));"
                "return c.options.plugins.legend.labels.generateLabels(c).map(i => i.text);", key)

        def data(key):
            return b.execute_script(
                "var c = Chart.getChart(document.getElementById('chart-' + arguments[0]));"
                "return {labels: c.data.labels, counts: c.data.datasets[0].data,"
                "        colours: c.data.datasets[0].backgroundColor};", key)

        self.assertEqual(legend("sound_card"), ["SoundBlaster: 4 (100%)"])
        processor = legend("processor")
        self.assertEqual(processor[0], "80486: 3 (75%)" if len(processor) > 1 else "80486: 4 (100%)")
        memory = data("memory")["labels"]
        natural = ["under 4 MB", "4 to 8 MB", "8 to 16 MB", "16 to 64 MB", "64 MB to 1 GB", "1 to 4 GB",
                   "4 GB and more", "Unknown"]
        self.assertEqual(memory, [m for m in natural if m in memory])
        for key in ("processor", "memory", "display", "sound_card", "mouse", "windows", "per-product"):
            colours = data(key)["colours"]
            self.assertEqual(len(set(colours)), len(colours), key)
        self.assertEqual(self.text("total-processor"), "4 counted")

        # The per-day chart over the last 7 days: every day, the quiet ones at 0.
        today = time.strftime("%Y-%m-%d", time.gmtime())
        Select(b.find_element(By.ID, "range-per-day")).select_by_value("7")
        self.wait(lambda d: d.execute_script(self.READY) and len(data("per-day")["labels"]) == 7, "7 days")
        days = data("per-day")
        self.assertEqual(days["labels"][-1], today)
        self.assertEqual(days["counts"], [0, 0, 0, 0, 0, 0, 5])
        # Another chart's range is its own.
        self.assertEqual(sum(data("processor")["counts"]), 4)
        b.set_window_size(1100, 1400)   # every chart in one picture
        self.wait(lambda d: d.execute_script(
            "return Chart.getChart(document.getElementById('chart-windows')).width > 0"), "the charts' new size")
        time.sleep(0.3)   # the charts redraw at their new size
        self.shot("overview")
        b.set_window_size(1100, 820)

    def test_e_login_link_and_foreign_pages(self):
        """A page of another local site cannot spend the owner's logins; a
        shell on the machine logs in with a one-time link."""
        b = self.browser
        console = self.base
        log_path = os.path.join(self.folder, "receiver.log")
        wrong_before = tfrp.read_text(log_path).count("wrong password")

        class Attacker(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                page = ("<!DOCTYPE html><title>x</title><script>var n = 0;"
                        "for (var i = 0; i < 24; i++) fetch('%s/login', {method: 'POST', mode: 'no-cors',"
                        " headers: {'Content-Type': 'application/x-www-form-urlencoded'},"
                        " body: 'password=guess' + i}).finally(function () {"
                        " if (++n === 24) document.title = 'sent'; });</script>" % console).encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(page)))
                self.end_headers()
                self.wfile.write(page)

            def log_message(self, *args):
                pass

        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Attacker)
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        try:
            self.open("/login")
            b.delete_all_cookies()
            b.get("http://localhost:%d/" % server.server_address[1])
            self.wait(lambda d: d.title == "sent", "the other site's requests")
        finally:
            server.shutdown()
            server.server_close()
        # Refused as from another site: none of them was even checked.
        self.assertEqual(tfrp.read_text(log_path).count("wrong password"), wrong_before)
        self.log_in(PASSWORD, scripted=True)   # not locked out
        self.assertEqual(b.current_url, self.base + "/")

        # Logged out, the link logs in once.
        self.click("logout", scripted=False)
        link = subprocess.run([RECEIVER, "login-link", "--console", "127.0.0.1:%d" % self.receiver.console_port,
                               "--console-password-file", self.password_file],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60, check=True)
        url = link.stdout.decode().strip()
        self.assertTrue(url.startswith(self.base + "/login-link?token="), url)
        b.get(url)
        self.shot("login-link")
        self.click("login-link")
        self.assertEqual(b.current_url, self.base + "/")
        self.assertEqual(len(self.rows()), 5)
        self.click("logout", scripted=False)
        b.get(url)
        self.click("login-link", scripted=False)
        self.assertIn("does not work", self.text("login-error"))
        self.assertIsNone(b.get_cookie("tallyform_session"))

    def test_f_delete_and_one_person_export(self):
        """A player's registration exported alone, then deleted after a
        confirmation, leaving one line in the audit trail."""
        b = self.browser
        self.signed_in()
        self.open("/record?receipt=%d" % self.hostile, scripted=True)
        text, rows = self.download("record-export", "registration-%d.csv" % self.hostile)
        self.assertEqual(len(rows), 2)
        self.assertEqual(rows[1][0], str(self.hostile))
        self.assertEqual(rows[1][6:8], [HOSTILE_FIRST, HOSTILE_LAST])

        self.click("record-delete")
        self.assertIn(HOSTILE_FIRST, self.text("delete-what"))
        self.no_alert()
        self.shot("delete")
        self.click("delete-cancel")   # Cancel keeps it
        self.assertEqual(self.text("meta-receipt"), str(self.hostile))
        self.click("record-delete")
        self.click("delete-confirm")
        self.assertIn("Registration %d was deleted" % self.hostile, self.text("notice"))
        self.assertNotIn(self.hostile, [r["receipt"] for r in self.rows()])
        self.open("/record?receipt=%d" % self.hostile)
        self.assertIn("has been deleted", self.text("not-found"))
        with sqlite3.connect(self.db) as db:
            audit = db.execute("SELECT actor, action, receipt, detail FROM audit "
                               "WHERE action = 'delete'").fetchall()
        self.assertEqual(len(audit), 1)
        actor, action, receipt, detail = audit[0]
        self.assertEqual((actor, action, receipt), ("console:127.0.0.1", "delete", self.hostile))
        self.assertTrue(detail.startswith("DMO received "), detail)
        self.assertNotIn("script", detail)

    def test_g_empty_console(self):
        """A console over an empty database says so on the list and the overview."""
        b = self.browser
        empty = tfrp.Receiver(RECEIVER, self.folder, os.path.join(self.folder, "empty.db"), "empty",
                              ["--console", "127.0.0.1:0", "--console-password-file", self.password_file])
        empty.start()
        base = self.base
        try:
            self.base = "http://127.0.0.1:%d" % empty.console_port
            self.log_in(PASSWORD, scripted=True)
            self.assertEqual(b.execute_script(
                "var e = document.getElementById('empty'); return [e.hidden, e.dataset.kind];"),
                [False, "no-registrations"])
            self.assertIn("No registrations yet.", self.text("empty"))
            self.shot("list-empty")
            self.open("/overview", scripted=True)
            self.assertIn("No registrations yet", self.text("empty"))
        finally:
            self.base = base
            empty.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
