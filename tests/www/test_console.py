#!/usr/bin/python3
"""The console's pages in a real browser (headless Chromium through Selenium),
against the demo: scripts/demo's lighttpd, nvrcgi and coresim in recorder mode.

usage: test_console.py BIN_DIR

Exits 77 (ctest: skipped) with a message when no browser can be started."""

import datetime
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

SKIPPED = 77
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ADMIN_PASSWORD = "console-test"
HOSTILE_NAME = "<img src=x onerror=alert(1)>"
WAIT_SECONDS = 30


def start_browser():
    """A headless Chromium, or the reason there is none."""
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError as error:
        return None, f"python3-selenium is not installed ({error})"
    options = webdriver.ChromeOptions()
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--window-size=1400,1000"):
        options.add_argument(arg)
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    try:
        service = Service(shutil.which("chromedriver") or "/usr/bin/chromedriver")
        return webdriver.Chrome(service=service, options=options), None
    except Exception as error:  # any failure to start means no browser here
        return None, f"chromium or chromedriver cannot start ({str(error).splitlines()[0]})"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Demo:
    """scripts/demo in a root of its own, on a free port."""

    def __init__(self, bin_dir):
        self.dir = tempfile.mkdtemp(prefix="console-test-")
        self.port = free_port()
        self.root = os.path.join(self.dir, "root")
        env = dict(os.environ, NVR_DEMO_PORT=str(self.port), NVR_DEMO_ROOT=self.root,
                   NVR_DEMO_PASSWORD=ADMIN_PASSWORD, NVR_DEMO_BIN=bin_dir)
        self.out = open(os.path.join(self.dir, "demo.out"), "w+")
        self.proc = subprocess.Popen([os.path.join(SOURCE, "scripts", "demo")], env=env, stdout=self.out,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        deadline = time.monotonic() + 60
        while "Press Ctrl-C" not in self.output():
            if self.proc.poll() is not None or time.monotonic() > deadline:
                output = self.output()
                self.stop()
                raise RuntimeError("the demo did not start:\n" + output)
            time.sleep(0.1)
        self.url = f"http://127.0.0.1:{self.port}"
        # The banner comes even when lighttpd could not bind its port.
        try:
            urllib.request.urlopen(self.url + "/html/index.html", timeout=10).close()
        except OSError as error:
            output = self.output()
            self.stop()
            raise RuntimeError(f"the demo does not serve the console ({error}):\n{output}")

    def output(self):
        with open(self.out.name) as f:
            return f.read()

    def stop(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGTERM)
            self.proc.wait(timeout=30)
        self.out.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class Console(unittest.TestCase):
    driver = None
    demo = None

    @classmethod
    def setUpClass(cls):
        from selenium.common.exceptions import StaleElementReferenceException
        from selenium.webdriver.support.ui import WebDriverWait
        # Pages redraw their tables when answers arrive: an element found just
        # before is looked up again.
        cls.wait = WebDriverWait(cls.driver, WAIT_SECONDS, ignored_exceptions=[StaleElementReferenceException])

    def setUp(self):
        self.driver.delete_all_cookies()

    # -- helpers ---------------------------------------------------------

    def by_id(self, name):
        from selenium.webdriver.common.by import By
        return self.driver.find_element(By.ID, name)

    def css(self, selector):
        from selenium.webdriver.common.by import By
        return self.driver.find_elements(By.CSS_SELECTOR, selector)

    def until(self, condition, what):
        try:
            return self.wait.until(lambda d: condition())
        except Exception:
            self.fail(f"{what}; status line: {self.status()!r}, page: {self.driver.current_url}")

    def status(self):
        found = self.css("#status")
        return found[0].text if found else ""

    def submit_login(self, user, password):
        self.driver.get(self.demo.url + "/")
        self.until(lambda: self.css("#login-form"), "the login page opens from /")
        self.by_id("user").send_keys(user)
        self.by_id("password").send_keys(password)
        self.by_id("login").click()

    def login(self, user="admin", password=ADMIN_PASSWORD):
        self.submit_login(user, password)
        self.until(lambda: self.driver.current_url.endswith("/home.html") and self.css("#cameras tbody tr"),
                   f"{user} logs in and sees the cameras")

    def open_page(self, page, ready_selector):
        self.driver.get(f"{self.demo.url}/html/{page}")
        self.until(lambda: self.css(ready_selector), f"{page} shows {ready_selector}")

    def accept_confirm(self):
        self.until(lambda: self.driver.switch_to.alert, "a confirmation is asked")
        self.driver.switch_to.alert.accept()

    # -- tests -----------------------------------------------------------

    def test_login_refuses_a_wrong_password_and_admits_the_right_one(self):
        self.submit_login("admin", "not-the-password")
        self.until(lambda: "Wrong user name or password" in self.status(), "a wrong password is told")
        self.assertTrue(self.driver.current_url.endswith("/index.html"))
        self.login()
        self.assertEqual(self.css("nav .user")[0].text, "admin")

    def test_an_added_camera_shows_its_state_and_a_hostile_name_as_text(self):
        from selenium.common.exceptions import NoAlertPresentException
        self.login()
        self.css('#cameras tr[data-channel="2"] button.add')[0].click()
        self.by_id("f-name").clear()
        self.by_id("f-name").send_keys(HOSTILE_NAME)
        self.by_id("f-ip").send_keys("192.168.1.64")
        self.by_id("f-user").send_keys("admin")
        self.by_id("f-password").send_keys("camera-pass")
        self.by_id("save").click()
        row = '#cameras tr[data-channel="2"]'
        self.until(lambda: "Connected" in self.css(row)[0].text, "the new camera is listed as connected")
        self.assertEqual(self.css(row + " td.name")[0].text, HOSTILE_NAME)
        self.assertEqual(self.css("main img"), [], "a name from the recorder became markup")
        with self.assertRaises(NoAlertPresentException, msg="the name's script ran"):
            self.driver.switch_to.alert
        self.assertIn("192.168.1.64", self.css(row)[0].text)

    def test_a_painted_schedule_is_saved_and_read_back_for_the_copies_too(self):
        from selenium.webdriver.support.ui import Select
        self.login()
        self.open_page("record.html", '#schedule[data-channel="0"]')
        self.until(lambda: self.css("#copy input"), "the copy set lists the channels")
        self.css('#palette input[value="2"]')[0].click()
        for hour in (8, 9, 10):
            self.css(f'#schedule td[data-day="1"][data-hour="{hour}"]')[0].click()
        self.css('#copy input[value="5"]')[0].click()
        self.by_id("save").click()
        self.until(lambda: "Schedule saved for channels 1, 6" in self.status(), "the schedule is saved")

        def painted():
            return [(int(c.get_attribute("data-day")), int(c.get_attribute("data-hour")))
                    for c in self.css('#schedule td[data-action="2"]')]

        for channel in ("0", "5"):
            self.driver.refresh()
            self.until(lambda: self.css('#schedule[data-channel="0"]'), "the first channel's schedule is shown")
            Select(self.by_id("channel")).select_by_value(channel)
            self.until(lambda: self.css(f'#schedule[data-channel="{channel}"]') and painted() == [(1, 8), (1, 9), (1, 10)],
                       f"channel {channel} reads the schedule back")

    def test_the_record_calendar_marks_the_days_with_recordings(self):
        # coresim records every day up to today's noon except those where
        # (day + channel) mod 9 is 4.
        self.login()
        self.open_page("record.html", "#calendar td[data-day]")
        today = datetime.date.today()
        cells = self.css("#calendar td[data-day]")
        marked = [int(c.get_attribute("data-day")) for c in cells if "recorded" in c.get_attribute("class")]
        self.assertEqual([d for d in marked if d != today.day], [d for d in range(1, today.day) if d % 9 != 4])
        last = (today.replace(day=28) + datetime.timedelta(days=4)).replace(day=1) - datetime.timedelta(days=1)
        self.assertEqual(len(cells), last.day)

    def test_a_viewer_cannot_see_or_use_the_user_page(self):
        self.login()
        self.open_page("users.html", "#users tbody tr")
        self.by_id("u-name").send_keys("viewer")
        self.by_id("u-password").send_keys("viewer-pass")
        self.by_id("u-save").click()
        self.until(lambda: "viewer saved" in self.status(), "the administrator adds a viewer")

        self.driver.delete_all_cookies()
        self.login("viewer", "viewer-pass")
        self.assertEqual([a.text for a in self.css("nav a") if a.text in ("Users", "Maintenance", "Firmware")], [])
        self.open_page("users.html", "#status.error")
        self.assertEqual(self.status(), "This account may not do that.")
        self.assertFalse(self.by_id("manage").is_displayed())

    def test_a_firmware_image_is_written_and_the_recorder_comes_back(self):
        not_an_image = os.path.join(self.demo.dir, "notes.txt")
        with open(not_an_image, "w") as f:
            f.write("not a firmware image\n")
        self.login()
        self.css('nav a[href="firmware.html"]')[0].click()
        self.until(lambda: self.css("#image"), "the administrator's navigation leads to the firmware page")
        for image, state, outcome in ((not_an_image, "failed", "The image is not made for this recorder."),
                                      (os.path.join(self.demo.root, "demo", "update.bin"), "done",
                                       "The recorder is back with the new firmware.")):
            self.by_id("image").send_keys(image)
            self.by_id("upgrade").click()
            self.accept_confirm()
            self.until(lambda: self.status() == outcome, f"{os.path.basename(image)} ends with: {outcome}")
            self.assertEqual(self.by_id("progress").get_attribute("data-state"), state)

    def test_logout_leads_to_the_login_page_and_ends_the_session(self):
        self.login()
        session = self.driver.get_cookie("sessionId")["value"]
        self.by_id("logout").click()
        self.until(lambda: self.driver.current_url.endswith("/index.html"), "logout opens the login page")
        self.assertIsNone(self.driver.get_cookie("sessionId"))
        # The recorder ended it too: the old cookie is sent back to the login.
        self.driver.add_cookie({"name": "sessionId", "value": session, "path": "/"})
        self.driver.get(self.demo.url + "/html/home.html")
        self.until(lambda: "Please log in" in self.status() and self.driver.current_url.endswith("session=ended"),
                   "a page with the ended session leads to the login")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    driver, reason = start_browser()
    if driver is None:
        print(f"SKIPPED: the browser tests need a browser: {reason}. scripts/setup installs chromium, "
              "chromium-driver and python3-selenium.")
        return SKIPPED
    try:
        Console.driver = driver
        Console.demo = Demo(os.path.abspath(sys.argv[1]))
        try:
            started = time.monotonic()
            result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
            print(f"browser tests: {time.monotonic() - started:.1f} s")
        finally:
            Console.demo.stop()
    finally:
        driver.quit()
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
