#!/usr/bin/python3
"""ZT8Data.html in a real headless Chromium.

Opens the page of one run from a file:// URL and checks: no console error;
both tables hold one row per record of the run's JSON; a click on a header
sorts by that column (numbers as numbers, a second click reverses, aria-sort
tells which); the name filter hides the other rows and shows the count; the
tables are there with scripts off; the page still sorts when shown in an
iframe's srcdoc. Saves screenshots (a desktop and a phone width).

Usage: html_browser_test.py DIR SCREENSHOTS
  DIR holds ZT8Data.html, MonsterData.json and ItemData.json of one run.
Prints "N passed, N failed" and exits non-zero on any failure.
"""

import json
import os
import shutil
import sys
import tempfile
import time
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, ok, what, detail=""):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print(f"FAIL: {what}" + (f": {detail}" if detail else ""))


def start_browser(scripts=True, width=1280, height=900):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    profile = tempfile.mkdtemp(prefix="zt8-html-profile-")
    for flag in ("--headless=new", "--disable-gpu", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--no-first-run",
                 f"--user-data-dir={profile}", f"--window-size={width},{height}",
                 "--lang=ja"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    if not scripts:
        options.add_experimental_option(
            "prefs", {"profile.managed_default_content_settings.javascript": 2})
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(options=options, service=Service("/usr/bin/chromedriver"))
    return driver, profile


def column_of(driver, table, title):
    headers = driver.find_elements(By.CSS_SELECTOR, f"#{table} thead th")
    for n, header in enumerate(headers):
        if header.text.strip().rstrip("▲▼ ") == title:
            return n, header
    raise KeyError(title)


def column_values(driver, table, column):
    return driver.execute_script(
        """const [table, column] = arguments;
        return [...document.getElementById(table).tBodies[0].rows]
          .filter((row) => !row.hidden)
          .map((row) => row.cells[column].textContent);""", table, column)


def visible_rows(driver, table):
    return driver.execute_script(
        "return [...document.getElementById(arguments[0]).tBodies[0].rows]"
        ".filter((row) => !row.hidden && row.offsetParent !== null).length;", table)


def in_japanese_order(driver, texts):
    return driver.execute_script(
        """const collator = new Intl.Collator('ja', {numeric: true});
        return arguments[0].every((t, i, all) => i === 0 || collator.compare(all[i - 1], t) <= 0);""",
        texts)


def check_sorting(checks, driver, table, title, numbers, where):
    column, header = column_of(driver, table, title)
    header.find_element(By.TAG_NAME, "button").click()
    values = column_values(driver, table, column)
    keys = [int(v) for v in values] if numbers else values
    checks.check(keys == sorted(keys) if numbers else in_japanese_order(driver, values),
                 f"{where}: {table} sorted by {title}", str(values[:8]))
    checks.check(header.get_attribute("aria-sort") == "ascending",
                 f"{where}: {table} {title} marked ascending")
    header.find_element(By.TAG_NAME, "button").click()
    ascending = keys
    values = column_values(driver, table, column)
    keys = [int(v) for v in values] if numbers else values
    # Text is ordered by the page's collator (Japanese), not by code point.
    checks.check(keys == (sorted(keys, reverse=True) if numbers else ascending[::-1]),
                 f"{where}: {table} reversed by {title}", str(values[:8]))
    checks.check(header.get_attribute("aria-sort") == "descending",
                 f"{where}: {table} {title} marked descending")
    others = [h.get_attribute("aria-sort") for h in
              driver.find_elements(By.CSS_SELECTOR, f"#{table} thead th") if h != header]
    checks.check(all(a is None for a in others), f"{where}: only {title} has aria-sort")
    return keys


def console_errors(driver):
    return [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    folder = Path(sys.argv[1]).resolve()
    shots = Path(sys.argv[2])
    shots.mkdir(parents=True, exist_ok=True)
    page = folder / "ZT8Data.html"
    monsters = json.loads((folder / "MonsterData.json").read_text(encoding="utf-8"))["monsters"]
    items = json.loads((folder / "ItemData.json").read_text(encoding="utf-8"))["items"]
    checks = Checks()
    started = time.monotonic()

    driver, profile = start_browser()
    try:
        driver.get(page.as_uri())
        checks.check(console_errors(driver) == [], "no console error", str(console_errors(driver)))
        checks.check(driver.title != "", "the page has a title")
        for table, records, unit in (("monsters", monsters, "体"), ("items", items, "個")):
            checks.check(visible_rows(driver, table) == len(records),
                         f"{table}: one row per record", str(visible_rows(driver, table)))
            count = driver.find_element(By.ID, f"{table}-count").text
            checks.check(count == f"{len(records)} {unit}", f"{table}: the count", count)
            label = driver.find_element(By.CSS_SELECTOR, f"label[for='{table}-filter']")
            checks.check(label.is_displayed() and label.text != "", f"{table}: the filter is labelled")
        driver.save_screenshot(str(shots / "html-desktop.png"))

        experience = check_sorting(checks, driver, "monsters", "経験値", True, "file")
        checks.check(sorted(experience, reverse=True) ==
                     sorted((m["experience"] for m in monsters), reverse=True),
                     "the experience column holds every monster's")
        check_sorting(checks, driver, "items", "買値", True, "file")
        check_sorting(checks, driver, "items", "名前", False, "file")

        # The filter: a part of a name that several items share.
        names = [i["name"] for i in items]
        part = max({n[:1] for n in names if n}, key=lambda p: sum(p in n for n in names))
        box = driver.find_element(By.ID, "items-filter")
        box.send_keys(part)
        wanted = sum(part in n for n in names)
        shown = column_values(driver, "items", column_of(driver, "items", "名前")[0])
        checks.check(len(shown) == wanted and all(part in n for n in shown),
                     f"filter {part!r}: {wanted} items", f"{len(shown)} shown")
        count = driver.find_element(By.ID, "items-count").text
        checks.check(count == f"{wanted} / {len(items)} 個", "filter: the count", count)
        driver.execute_script("arguments[0].scrollIntoView()", box)
        driver.save_screenshot(str(shots / "html-filtered.png"))
        box.clear()
        box.send_keys("\u3000")  # only blanks: nothing is filtered out
        checks.check(visible_rows(driver, "items") == len(items), "a blank filter keeps every row")
        checks.check(console_errors(driver) == [], "no console error after use",
                     str(console_errors(driver)))

        # Shown from the text of the page in an iframe's srcdoc.
        driver.get("about:blank")
        driver.execute_script(
            """const frame = document.createElement('iframe');
            frame.id = 'view'; frame.style.width = '1200px'; frame.style.height = '800px';
            frame.srcdoc = arguments[0];
            document.body.appendChild(frame);""", page.read_text(encoding="utf-8"))
        time.sleep(0.5)
        driver.switch_to.frame(driver.find_element(By.ID, "view"))
        checks.check(visible_rows(driver, "monsters") == len(monsters), "srcdoc: every monster")
        check_sorting(checks, driver, "monsters", "Lv", True, "srcdoc")
        driver.switch_to.default_content()
        checks.check(console_errors(driver) == [], "srcdoc: no console error",
                     str(console_errors(driver)))
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)

    # A phone's width.
    driver, profile = start_browser(width=390, height=844)
    try:
        driver.get(page.as_uri())
        overflow = driver.execute_script(
            "return document.documentElement.scrollWidth - window.innerWidth;")
        checks.check(overflow <= 0, "phone: the page itself does not scroll sideways",
                     f"{overflow} px")
        driver.save_screenshot(str(shots / "html-phone.png"))
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)

    # Scripts off: the tables are in the HTML itself.
    driver, profile = start_browser(scripts=False)
    try:
        driver.get(page.as_uri())
        checks.check(visible_rows(driver, "monsters") == len(monsters) and
                     visible_rows(driver, "items") == len(items), "scripts off: both tables")
        first = driver.find_element(By.CSS_SELECTOR, "#items tbody td.name").text
        checks.check(first == items[0]["name"], "scripts off: the first item's name", first)
        checks.check(not driver.find_element(By.ID, "items-filter").is_displayed(),
                     "scripts off: no filter box that could not work")
        driver.save_screenshot(str(shots / "html-no-script.png"))
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)

    print(f"{checks.passed} passed, {checks.failed} failed "
          f"({time.monotonic() - started:.1f} s)")
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
