#!/usr/bin/python3
"""The browser page, driven by a real headless Chromium.

The page is opened from a file:// URL. ROM images made by our own tools go in
through its file input; every file the page offers is read back from its
blob: URL and compared byte for byte with what the Linux program writes for
the same image, and the messages of refused images with the Linux program's
own message line. Prints "N passed, N failed" and exits non-zero on any
failure.
"""

import argparse
import base64
import csv
import gzip
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zlib
from pathlib import Path

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

SAMPLES = [
    # (case, zt8-sample-rom arguments)
    ("sample-4m", ["--layout", "4m"]),
    ("sample-4m-header", ["--layout", "4m-header"]),
    ("sample-6m", ["--layout", "6m"]),
    ("worst-case", ["--worst-case"]),
]

WRONG_SIZE = ("ファイルサイズの不正", "ZT8(SFC)のファイルではありません")
NO_SUCH_STRING = ("エラー", "指定された固定文字列は存在しない")

# How many times the worst-case image is given for the page's figures.
TIMED_RUNS = 20

# (case, how the image is made, the message the desktop tool gives)
REFUSED = [
    ("empty", ("bytes", 0), WRONG_SIZE),
    ("size-1000", ("bytes", 1000), WRONG_SIZE),
    ("size-4194305", ("bytes", 4 * 1024 * 1024 + 1), WRONG_SIZE),
    # larger than the page reads of a file
    ("size-10m", ("bytes", 10 * 1024 * 1024), WRONG_SIZE),
    ("noise-4m", ("e2e", ["noise", "4m"]), NO_SUCH_STRING),
    ("noise-6m", ("e2e", ["noise", "6m"]), NO_SUCH_STRING),
    ("bad-name-last-item", ("e2e", ["bad-name-last-item"]), NO_SUCH_STRING),
]

# Every offered file's bytes, read back from its blob: URL.
READ_DOWNLOADS = """
const done = arguments[arguments.length - 1];
const links = [...document.querySelectorAll('#file-list a[download]')];
Promise.all(links.map(async (a) => {
  const bytes = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return {name: a.download, run: a.dataset.run,
          encoding: a.dataset.encoding || null,
          text: a.textContent, href: a.href, b64: btoa(s)};
})).then(done, (e) => done({error: String(e)}));
"""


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
        return ok


def run(cmd, cwd=None):
    return subprocess.run(cmd, cwd=cwd, capture_output=True, check=False)


def linux_cli_has_options(zt8dump):
    """True once the program takes --format and --encoding."""
    return run([zt8dump, "--version"]).returncode == 0


def linux_reference(zt8dump, rom, out, with_options, base=None):
    """The Linux program's files for `rom` (a patch applied to `base`, if
    given): {(run, name): bytes}."""
    expected = {}
    runs = [("sjis", ["--format", "all"]), ("utf8", ["--encoding", "utf-8"])]
    if not with_options:
        runs = [("sjis", [])]
    for name, args in runs:
        folder = out / name
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        if base is not None:
            args = [*args, "--base", str(base.resolve())]
        result = run([zt8dump, *args, str(rom.resolve())], cwd=folder)
        if result.returncode != 0:
            raise RuntimeError(f"{zt8dump} {args} {rom}: "
                               f"{result.stderr.decode(errors='replace')}")
        for f in sorted(folder.iterdir()):
            expected[(name, f.name)] = f.read_bytes()
    return expected


def linux_message(zt8dump, rom, out):
    """The Linux program's message for a refused image: (caption, text)."""
    out.mkdir(parents=True, exist_ok=True)
    result = run([zt8dump, str(rom.resolve())], cwd=out)
    line = result.stderr.decode("utf-8").strip()
    caption, _, text = line.partition(": ")
    return result.returncode, caption, text, sorted(os.listdir(out))


def start_browser(downloads, lang="en"):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    profile = tempfile.mkdtemp(prefix="zt8-web-profile-")
    for flag in ["--headless=new", "--disable-gpu", f"--lang={lang}",
                 "--disable-background-networking",
                 "--disable-component-update", "--disable-sync",
                 "--no-first-run", f"--user-data-dir={profile}",
                 "--window-size=1280,1000"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_experimental_option("prefs", {
        "download.default_directory": str(downloads.resolve()),
        "download.prompt_for_download": False,
        "intl.accept_languages": lang,
    })
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    driver = webdriver.Chrome(options=options,
                              service=Service("/usr/bin/chromedriver"))
    return driver, profile


def wait_for(driver, script, timeout=30):
    WebDriverWait(driver, timeout).until(lambda d: d.execute_script(script))


def upload(driver, rom, *more):
    """Gives `rom` (and `more` files with it) to the page's file input, as
    a new choice; the run's final state."""
    driver.execute_script("document.body.dataset.state = '';"
                          "document.getElementById('rom').value = ''")
    driver.find_element(By.ID, "rom").send_keys(
        "\n".join(str(f.resolve()) for f in (rom, *more)))
    try:
        wait_for(driver, "return ['done', 'error'].includes("
                         "document.body.dataset.state)")
    except TimeoutException:
        return "timeout"
    return driver.execute_script("return document.body.dataset.state")


def shown_message(driver):
    return driver.execute_script("""
      const c = document.getElementById('message-caption');
      const t = document.getElementById('message-text');
      return [c ? c.textContent : null, t ? t.textContent : null,
              document.getElementById('message').className];""")


# The whole document as the browser holds it once its scripts have run.
DOCUMENT_AS_HELD = "return document.documentElement.outerHTML"


def document_as_opened(driver, path):
    """The document of `path` as the same browser holds it, opened as a
    page of its own."""
    page = driver.current_window_handle
    driver.switch_to.new_window("tab")
    try:
        driver.get(path.resolve().as_uri())
        wait_for(driver, "return document.readyState === 'complete'")
        return driver.execute_script(DOCUMENT_AS_HELD)
    finally:
        driver.close()
        driver.switch_to.window(page)


def check_tables(checks, driver, case, reference):
    """The frame holds the tables' page the Linux program writes, node for
    node, as the browser holds that page opened by itself; row counts of
    both tables, and one sort by a header click."""
    if not driver.execute_script(
            "return !document.getElementById('table-section').hidden"):
        checks.check(False, f"{case}: tables shown")
        return
    expected = document_as_opened(driver, reference)
    driver.switch_to.frame(driver.find_element(By.ID, "tables"))
    try:
        try:
            wait_for(driver, "return !document.querySelector("
                             "'[id^=\"zt8-first-rows\"]')", timeout=10)
        except TimeoutException:
            pass
        shown = driver.execute_script(DOCUMENT_AS_HELD)
        checks.check(shown == expected,
                     f"{case}: the frame holds the tables' page as offered",
                     f"{len(shown)} characters, opened by itself "
                     f"{len(expected)}")
        counts = driver.execute_script("""
          return ['monsters', 'items'].map((id) => {
            const t = document.getElementById(id);
            return t ? t.tBodies[0].rows.length : null;
          });""")
        checks.check(counts == [160, 229], f"{case}: rows of both tables",
                     str(counts))
        check_sort(checks, driver, case)
    finally:
        driver.switch_to.default_content()


def column_values(driver, table, column):
    return driver.execute_script("""
      const t = document.getElementById(arguments[0]);
      return [...t.tBodies[0].rows].map((r) => r.cells[arguments[1]].textContent);
    """, table, column)


def check_sort(checks, driver, case):
    """A click on a numeric column's header orders the rows by it."""
    headers = driver.find_elements(By.CSS_SELECTOR, "#monsters thead th")
    column = None
    for i, header in enumerate(headers):
        values = column_values(driver, "monsters", i)
        try:
            numbers = [int(v.strip()) for v in values]
        except ValueError:
            continue
        if len(set(numbers)) > 1 and numbers != sorted(numbers):
            column = i
            break
    if not checks.check(column is not None,
                        f"{case}: a numeric, unsorted monster column"):
        return
    before = column_values(driver, "monsters", column)
    headers[column].click()
    after = [int(v.strip()) for v in column_values(driver, "monsters", column)]
    ordered = after == sorted(after) or after == sorted(after, reverse=True)
    checks.check(ordered and sorted(after) == sorted(int(v) for v in before),
                 f"{case}: monsters sorted by header "
                 f"{headers[column].text!r}", str(after[:10]))
    headers[column].click()
    again = [int(v.strip()) for v in column_values(driver, "monsters", column)]
    checks.check(again == list(reversed(after)) or again != after,
                 f"{case}: a second click turns the order", str(again[:10]))


# A file dropped on the page: the same drop event a user's drag makes, with
# a DataTransfer holding the file.
DROP_FILE = """
const [b64, name, done] = arguments;
const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
const transfer = new DataTransfer();
transfer.items.add(new File([bytes], name));
const target = document.getElementById('drop');
for (const type of ['dragenter', 'dragover', 'drop']) {
  target.dispatchEvent(new DragEvent(type, {bubbles: true, cancelable: true,
                                           dataTransfer: transfer}));
}
done(document.getElementById('rom').files.length);
"""


def check_drop(checks, driver, rom, expected):
    """A dropped ROM goes through the file input and gives the same files
    as a chosen one."""
    driver.execute_script("document.body.dataset.state = ''")
    in_input = driver.execute_async_script(
        DROP_FILE, base64.b64encode(rom.read_bytes()).decode(), rom.name)
    try:
        wait_for(driver, "return ['done', 'error'].includes("
                         "document.body.dataset.state)")
    except TimeoutException:
        pass
    state = driver.execute_script("return document.body.dataset.state")
    checks.check(state == "done" and in_input == 1,
                 "a dropped ROM is taken through the file input",
                 f"{state}, {in_input} file(s) in the input")
    if state == "done":
        check_downloads(checks, driver, "dropped " + rom.name, expected)


# Several drops, each of the files named, one drop right after the other (the
# second while the first one's run goes).
DROP_FILES = """
const [drops, done] = arguments;
const target = document.getElementById('drop');
for (const files of drops) {
  const transfer = new DataTransfer();
  for (const [b64, name] of files) {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    transfer.items.add(new File([bytes], name));
  }
  for (const type of ['dragenter', 'dragover', 'drop']) {
    target.dispatchEvent(new DragEvent(type, {bubbles: true, cancelable: true,
                                             dataTransfer: transfer}));
  }
}
done(document.getElementById('message').textContent);
"""


def drop_files(driver, drops):
    """Drops each list of ROMs in `drops` at once, one drop after the other;
    the message right after the drops, and the final state once no run is
    left."""
    driver.execute_script("document.body.dataset.state = ''")
    encoded = [[[base64.b64encode(rom.read_bytes()).decode(), rom.name]
                for rom in files] for files in drops]
    during = driver.execute_async_script(DROP_FILES, encoded)
    try:
        wait_for(driver, "return ['done', 'error'].includes("
                         "document.body.dataset.state)")
    except TimeoutException:
        pass
    return during, driver.execute_script(
        "return document.body.dataset.state")


def check_files_given_together(checks, driver, first, second, expected):
    """A file dropped while a run goes is read after it; of two files
    dropped at once the first is read and the second named as not read.
    `expected` holds each ROM's files by its name."""
    during, state = drop_files(driver, [[first], [second]])
    checks.check(second.name in during,
                 "a file dropped during a run is named as the next one",
                 during)
    rom = driver.execute_script("return document.body.dataset.rom")
    checks.check(state == "done" and rom == second.name,
                 "a file dropped during a run is read after it",
                 f"{state}, the result of {rom}")
    if state == "done":
        check_downloads(checks, driver, "dropped during a run",
                        expected[second.name])

    _, state = drop_files(driver, [[first, second]])
    shown = driver.find_element(By.ID, "message").text
    rom = driver.execute_script("return document.body.dataset.rom")
    checks.check(state == "done" and rom == first.name and
                 f"{second.name} was not read" in shown,
                 "of two files dropped at once the first is read and the "
                 "second named", f"{state}, {rom}: {shown}")
    if state == "done":
        check_downloads(checks, driver, "two dropped at once",
                        expected[first.name])


def check_message_in_view_on_a_phone(checks, driver, rom):
    """On a phone's screen a run started from far down the page brings its
    result into view."""
    driver.set_window_size(375, 700)
    try:
        driver.execute_script(
            "window.scrollTo(0, document.body.scrollHeight)")
        upload(driver, rom)
        box = driver.execute_script("""
          const r = document.getElementById('message').getBoundingClientRect();
          return [r.top, r.bottom, window.innerHeight];""")
        # (within a pixel: the box may stand half a pixel off)
        checks.check(box[0] >= -1 and box[1] <= box[2] + 1,
                     "on a phone the result message is scrolled into view",
                     str(box))
    finally:
        driver.set_window_size(1280, 1000)


def linux_info(zt8dump, rom):
    """The Linux program's `info --json` of `rom`, named as the page names
    it (by its file name)."""
    result = run([zt8dump, "info", "--json", "--", rom.name], cwd=rom.parent)
    return json.loads(result.stdout.decode("utf-8"))


def check_info(checks, driver, case, want):
    """The info panel shows the Linux program's facts of the same file: its
    name, the four digests of the image, the title and the notes word for
    word."""
    shown = driver.execute_script("""
      const s = document.getElementById('info-section');
      const facts = {};
      for (const dd of document.querySelectorAll('#info-list dd')) {
        facts[dd.dataset.key] = dd.textContent;
      }
      return {hidden: s.hidden, facts,
              notes: [...document.querySelectorAll('#info-notes li')]
                  .map((li) => li.textContent)};""")
    if not checks.check(not shown["hidden"], f"{case}: the info panel shown"):
        return
    facts = shown["facts"]
    expected = {"file": want["file"]}
    for digest in ("crc32", "md5", "sha1", "sha256"):
        expected["romHashes." + digest] = want["romHashes"][digest]
    if want["header"]:
        expected["header.title"] = want["header"]["title"]
    got = {key: facts.get(key) for key in expected}
    checks.check(got == expected, f"{case}: info panel facts", str(got))
    size = facts.get("size", "").split("(")[0]
    checks.check(re.sub(r"\D", "", size) == str(want["size"]),
                 f"{case}: info panel size", size)
    checks.check(("header" in facts) == (want["header"] is None),
                 f"{case}: info panel says whether a header was found",
                 str(sorted(facts)))
    checks.check(shown["notes"] == want["notes"],
                 f"{case}: info panel notes as the tool writes them",
                 f"{shown['notes']} {want['notes']}")


def check_downloads(checks, driver, case, expected):
    got = driver.execute_async_script(READ_DOWNLOADS)
    if isinstance(got, dict):
        checks.check(False, f"{case}: reading the downloads", got["error"])
        return got
    offered = {(d["run"], d["name"]): d for d in got}
    checks.check(len(offered) == len(got), f"{case}: no file offered twice")
    checks.check(set(offered) == set(expected),
                 f"{case}: the files offered are the ones the tool writes",
                 f"page {sorted(offered)} tool {sorted(expected)}")
    for key, want in sorted(expected.items()):
        d = offered.get(key)
        if d is None:
            continue
        data = base64.b64decode(d["b64"])
        checks.check(data == want, f"{case}: {key[0]} {key[1]} byte for byte",
                     f"{len(data)} bytes, the tool wrote {len(want)}")
        checks.check(d["href"].startswith("blob:"), f"{case}: {key} is a blob")
    # The two text reports of a name are told apart by link text and
    # data-encoding; their download name is the tool's.
    for name in ("MonsterData.txt", "ItemData.txt"):
        pair = [offered.get(("sjis", name)), offered.get(("utf8", name))]
        if None in pair:
            continue
        checks.check(
            [p["encoding"] for p in pair] == ["shift_jis", "utf-8"] and
            "Shift-JIS" in pair[0]["text"] and "UTF-8" in pair[1]["text"],
            f"{case}: {name} encodings labelled",
            str([(p["encoding"], p["text"]) for p in pair]))
    return got


def check_real_download(checks, driver, downloads, expected):
    """Chromium saves a clicked link under its download name, the bytes as
    offered."""
    for run_name, name in (("sjis", "MonsterData.txt"), ("utf8", "ItemData.txt"),
                           ("sjis", "ZT8Data.html")):
        want = expected.get((run_name, name))
        if want is None:
            continue
        link = driver.find_element(
            By.CSS_SELECTOR, f'#file-list a[data-run="{run_name}"]'
                             f'[download="{name}"]')
        target = downloads / name
        if target.exists():
            target.unlink()
        link.click()
        deadline = time.time() + 15
        while time.time() < deadline and not (
                target.exists() and
                not (downloads / (name + ".crdownload")).exists()):
            time.sleep(0.1)
        checks.check(target.exists() and target.read_bytes() == want,
                     f"download of {run_name} {name} saved as {name}",
                     str(sorted(os.listdir(downloads))))


def screenshot(driver, path, full=False):
    """The window, or with `full` the whole page: the window is made as tall
    as the page for a moment, so that the tables' frame is laid out and
    painted at that size like any other part of it."""
    path.parent.mkdir(parents=True, exist_ok=True)
    if not full:
        driver.save_screenshot(str(path))
        return
    size = driver.get_window_size()
    height = driver.execute_script(
        "return document.documentElement.scrollHeight")
    driver.set_window_size(size["width"], height + 100)
    time.sleep(1.5)
    driver.save_screenshot(str(path))
    driver.set_window_size(size["width"], size["height"])


def requests_made(driver):
    """Every URL the browser asked for, from its performance log and from
    the page's resource timing entries."""
    urls = set()
    ours = set(driver.window_handles)
    for entry in driver.get_log("performance"):
        logged = json.loads(entry["message"])
        message = logged["message"]
        # Only the page's own tab: the browser's own pages (its download
        # bubble, for one) load chrome:// resources of their own.
        if logged.get("webview") not in ours:
            continue
        if message["method"] == "Network.requestWillBeSent":
            urls.add(message["params"]["request"]["url"])
    urls.update(driver.execute_script(
        "return performance.getEntriesByType('resource').map((e) => e.name)"))
    return urls


# What may stand in either language's text: the product's names, units,
# file names and the language switch's label for the other language.
NAMES = ["zt8dump", "ZT8", "SFC", "ROM", "MiB", ".smc", ".fig", "BPS", "IPS",
         "UPS"]
JAPANESE = re.compile(r"[\u3040-\u30ff\u3400-\u9fff\uff00-\uffef]")
LATIN = re.compile(r"[A-Za-z]")

VISIBLE_TEXT = """
return [document.title, document.body.innerText,
        document.documentElement.lang,
        [...document.querySelectorAll('#languages button')]
            .map((b) => b.getAttribute('aria-pressed'))];
"""


def foreign_text(text, lang, names=()):
    """What of `text` is not in `lang`, once the names that stand in both
    (and `names`) are taken out."""
    for name in [*names, *NAMES, "日本語" if lang == "en" else "English"]:
        text = text.replace(name, " ")
    wrong = JAPANESE if lang == "en" else LATIN
    return sorted({line.strip() for line in text.splitlines()
                   if wrong.search(line)})


def check_languages(checks, page, work, shots, rom, zt8dump):
    """Under each browser language the page's own text is all in it, before
    any file is given; the switch changes it and is kept for the session;
    the info panel's labels follow it and its notes stay the tool's."""
    for lang, other in (("ja", "en"), ("en", "ja")):
        downloads = work / f"downloads-{lang}"
        downloads.mkdir(exist_ok=True)
        driver, profile = start_browser(downloads, lang)
        try:
            driver.get(page.as_uri())
            wait_for(driver, "return document.body.dataset.ready === '1'")
            title, text, html_lang, pressed = driver.execute_script(
                VISIBLE_TEXT)
            wrong = foreign_text(title + "\n" + text, lang)
            checks.check(html_lang == lang and not wrong and
                         pressed == (["true", "false"] if lang == "ja"
                                     else ["false", "true"]),
                         f"--lang={lang}: the page's text is all {lang}",
                         f"{html_lang} {pressed} {wrong}")
            screenshot(driver, shots / f"empty-{lang}.png")
            driver.get(page.as_uri() + "#compare")
            wait_for(driver, "return document.body.dataset.ready === '1'")
            title, text, html_lang, _ = driver.execute_script(VISIBLE_TEXT)
            wrong = foreign_text(title + "\n" + text, lang)
            checks.check("compare" == driver.execute_script(
                "return document.body.dataset.mode") and not wrong,
                f"--lang={lang}: the compare mode's text is all {lang}",
                str(wrong))
            screenshot(driver, shots / f"compare-empty-{lang}.png")
            driver.get(page.as_uri() + "#patch")
            wait_for(driver, "return document.body.dataset.ready === '1'")
            title, text, html_lang, _ = driver.execute_script(VISIBLE_TEXT)
            wrong = foreign_text(title + "\n" + text, lang, PATCH_NAMES)
            checks.check("patch" == driver.execute_script(
                "return document.body.dataset.mode") and not wrong,
                f"--lang={lang}: the patch mode's text is all {lang}",
                str(wrong))
            screenshot(driver, shots / f"patch-empty-{lang}.png")
            driver.get(page.as_uri())
            wait_for(driver, "return document.body.dataset.ready === '1'")

            driver.find_element(
                By.CSS_SELECTOR, f'#languages button[data-lang="{other}"]'
            ).click()
            driver.refresh()
            wait_for(driver, "return document.body.dataset.ready === '1'")
            title, text, html_lang, _ = driver.execute_script(VISIBLE_TEXT)
            wrong = foreign_text(title + "\n" + text, other)
            checks.check(html_lang == other and not wrong,
                         f"--lang={lang}: the switch to {other} is kept "
                         f"over a reload", f"{html_lang} {wrong}")

            # Back to the browser's language, with a file given: the panel's
            # labels in it, the tool's notes and messages as it writes them.
            driver.find_element(
                By.CSS_SELECTOR, f'#languages button[data-lang="{lang}"]'
            ).click()
            if upload(driver, rom) != "done":
                checks.check(False, f"--lang={lang}: a run with a file")
                continue
            check_info(checks, driver, f"--lang={lang}",
                       linux_info(zt8dump, rom))
            labels = driver.execute_script(
                "return [...document.querySelectorAll('#info-list dt')]"
                ".map((dt) => dt.textContent).join('\\n') + '\\n' + "
                "document.querySelector('#message .detail').textContent")
            shown_names = [rom.name, "CRC-32", "MD5", "SHA-1", "SHA-256"]
            checks.check(not foreign_text(labels, lang, shown_names),
                         f"--lang={lang}: the info panel's labels and the "
                         f"page's words on the result", labels)
            if lang == "ja":
                driver.execute_script("window.scrollTo(0, 0)")
                screenshot(driver, shots / "info-ja.png", full=True)
            driver.find_element(
                By.CSS_SELECTOR, f'#languages button[data-lang="{other}"]'
            ).click()
            relabelled = driver.execute_script(
                "return [...document.querySelectorAll('#info-list dt')]"
                ".map((dt) => dt.textContent).join('\\n') + '\\n' + "
                "document.querySelector('#message .detail').textContent")
            checks.check(not foreign_text(relabelled, other, shown_names) and
                         shown_message(driver)[:2] == ["終了", "終了しました"],
                         f"--lang={lang}: a result is said again in {other}, "
                         f"the tool's message as it was", relabelled)
        finally:
            driver.quit()
            shutil.rmtree(profile, ignore_errors=True)


# The compare mode's offered files' bytes, read back from their blob: URLs.
READ_COMPARED = """
const done = arguments[arguments.length - 1];
const links = [...document.querySelectorAll('#compare-files a[download]')];
Promise.all(links.map(async (a) => {
  const bytes = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return [a.download, a.href, btoa(s)];
})).then(done, (e) => done({error: String(e)}));
"""


# Files dropped on boxes of a mode, each drop on a box's caption as
# DROP_FILE drops on the page: the names each box's input then holds.
DROP_ON_BOXES = """
const [drops, done] = arguments;
const held = [];
for (const [box, input, files] of drops) {
  const transfer = new DataTransfer();
  for (const [b64, name] of files) {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    transfer.items.add(new File([bytes], name));
  }
  const target = document.getElementById(box).querySelector('.big');
  for (const type of ['dragenter', 'dragover', 'drop']) {
    target.dispatchEvent(new DragEvent(type, {bubbles: true, cancelable: true,
                                             dataTransfer: transfer}));
  }
  held.push([...document.getElementById(input).files].map((f) => f.name));
}
done(held);
"""


def compare_in_page(driver, old, new):
    """Gives the compare mode's two inputs `old` and `new`; the final
    state."""
    driver.execute_script("document.body.dataset.compareState = ''")
    inputs = driver.find_elements(By.CSS_SELECTOR,
                                  "#compare-mode input[type=file]")
    inputs[0].send_keys(str(old.resolve()))
    inputs[1].send_keys(str(new.resolve()))
    try:
        wait_for(driver, "return ['done', 'error'].includes("
                         "document.body.dataset.compareState)")
    except TimeoutException:
        return "timeout"
    return driver.execute_script("return document.body.dataset.compareState")


def check_info_without_browser_digests(checks, driver, page, work, zt8dump):
    """A browser that offers the page no digests of its own (as over plain
    HTTP): the core works out all four, and the panel is the same."""
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
        "source": "Object.defineProperty(Crypto.prototype, 'subtle', "
                  "{ get() { return undefined; } });"})
    driver.get(page.as_uri())
    wait_for(driver, "return document.body.dataset.ready === '1'")
    checks.check(driver.execute_script("return crypto.subtle === undefined"),
                 "no browser digests: the browser offers none")
    for case in ("sample-4m", "sample-4m-header"):
        rom = work / f"{case}.smc"
        state = upload(driver, rom)
        checks.check(state == "done", f"{case}, no browser digests: run "
                     "finished", str(shown_message(driver)))
        check_info(checks, driver, f"{case}, no browser digests",
                   linux_info(zt8dump, rom))


def check_compare(checks, driver, page, work, args, shots):
    """index.html#compare: its two inputs old then new; as soon as both are
    given, the Linux program's ZT8Diff files byte for byte (offered, and
    its page shown), and a refused file's message as the program gives
    it."""
    driver.get(page.as_uri() + "#compare")
    wait_for(driver, "return document.body.dataset.ready === '1'")
    ids = driver.execute_script("""
      return [...document.querySelectorAll('input[type=file]')]
          .filter((i) => i.closest('[hidden]') === null).map((i) => i.id);""")
    checks.check(ids == ["old-rom", "new-rom"],
                 "#compare opens the compare mode, old input then new", str(ids))
    folder = work / "compare"
    folder.mkdir()
    roms = {}
    for name, maker, making in (
            ("sample.smc", args.sample_rom, ["--layout", "4m"]),
            ("sample-header.smc", args.sample_rom, ["--layout", "4m-header"]),
            ("edited.smc", args.e2e_rom, ["edited", "4m"]),
            ("short.smc", None, 1000)):
        roms[name] = folder / name
        if maker is None:
            with open(roms[name], "wb") as f:
                f.truncate(making)
        else:
            subprocess.run([maker, str(roms[name]), *making], check=True)
    # The same file on both sides: two files of one name, told apart by
    # their folders.
    for side in ("old", "new"):
        (folder / side).mkdir()
        shutil.copyfile(roms["sample.smc"], folder / side / "sample.smc")
    # A patch from the sample to the edited image, for the new box.
    write_ups(image_of(roms["sample.smc"]), image_of(roms["edited.smc"]),
              folder / "hack.ups")
    cases = [
        ("an edited copy", "sample.smc", "edited.smc", 1),
        ("a headered original", "sample-header.smc", "edited.smc", 1),
        ("the same image", "old/sample.smc", "new/sample.smc", 0),
        ("a patch as the new one", "sample.smc", "hack.ups", 1),
        ("a patch on a headered original", "sample-header.smc", "hack.ups",
         1),
    ]
    for case, old, new, status in cases:
        out = work / "compare-linux" / case.replace(" ", "-")
        out.mkdir(parents=True)
        result = run([args.zt8dump, "diff", "--format", "all", "-o",
                      str(out.resolve()), "--", old, new], cwd=folder)
        checks.check(result.returncode == status,
                     f"compare {case}: the Linux program's status",
                     f"{result.returncode} {result.stderr!r}")
        state = compare_in_page(driver, folder / old, folder / new)
        shown = driver.execute_script(
            "return [document.body.dataset.compareStatus,"
            " !document.getElementById('comparison-section').hidden &&"
            " !!document.getElementById('comparison')]")
        checks.check(state == "done" and shown == [str(status), True],
                     f"compare {case}: the comparison is shown",
                     f"{state} {shown}")
        got = driver.execute_async_script(READ_COMPARED)
        if isinstance(got, dict):
            checks.check(False, f"compare {case}: reading the downloads",
                         got["error"])
            continue
        want = {f.name: f.read_bytes() for f in out.iterdir()}
        offered = {name: base64.b64decode(b64) for name, _, b64 in got}
        checks.check([name for name, _, _ in got] ==
                     ["ZT8Diff.html", "ZT8Diff.json", "ZT8Diff.csv"] and
                     all(href.startswith("blob:") for _, href, _ in got),
                     f"compare {case}: the three files offered as blobs",
                     str([name for name, _, _ in got]))
        for name, data in sorted(want.items()):
            checks.check(offered.get(name) == data,
                         f"compare {case}: {name} byte for byte",
                         f"{len(offered.get(name) or b'')} bytes, the tool "
                         f"wrote {len(data)}")
        if case == "an edited copy":
            driver.execute_script("window.scrollTo(0, 0)")
            screenshot(driver, shots / "compare.png", full=True)

    driver.execute_script("document.body.dataset.compareState = ''")
    held = driver.execute_async_script(DROP_ON_BOXES, [
        [box, input, [[base64.b64encode(roms[name].read_bytes()).decode(),
                       name]]]
        for box, input, name in (("old-drop", "old-rom", "sample.smc"),
                                 ("new-drop", "new-rom", "edited.smc"))])
    try:
        wait_for(driver, "return ['done', 'error'].includes("
                         "document.body.dataset.compareState)")
    except TimeoutException:
        pass
    state = driver.execute_script(
        "return [document.body.dataset.compareState,"
        " document.body.dataset.compareStatus]")
    checks.check(held == [["sample.smc"], ["edited.smc"]] and
                 state == ["done", "1"],
                 "compare: a file dropped on each box is that box's, "
                 "through its input", f"{held} {state}")

    # A patch the old image already has: refused as the tool refuses it.
    result = run([args.zt8dump, "diff", "--", "edited.smc", "hack.ups"],
                 cwd=folder)
    state = compare_in_page(driver, roms["edited.smc"], folder / "hack.ups")
    tool = driver.execute_script(
        "const t = document.getElementById('compare-tool');"
        "return t ? t.textContent : null")
    offered = driver.execute_script(
        "return document.querySelectorAll('#compare-files a').length")
    checks.check(result.returncode == 2 and state == "error" and
                 tool == result.stderr.decode("utf-8").strip() and
                 tool.startswith("zt8dump: hack.ups: ") and offered == 0,
                 "compare a patch the old image already has: the program's "
                 "line, nothing offered", f"{result.returncode} {state} "
                 f"{tool!r} {result.stderr.decode('utf-8')!r} {offered}")
    screenshot(driver, shots / "compare-patch-refused.png")

    result = run([args.zt8dump, "diff", "--", "short.smc", "sample.smc"],
                 cwd=folder)
    state = compare_in_page(driver, roms["short.smc"], roms["sample.smc"])
    tool = driver.execute_script(
        "const t = document.getElementById('compare-tool');"
        "return t ? t.textContent : null")
    offered = driver.execute_script(
        "return document.querySelectorAll('#compare-files a').length")
    checks.check(result.returncode == 2 and state == "error" and
                 tool == result.stderr.decode("utf-8").strip() and
                 offered == 0,
                 "compare a refused file: the program's message, nothing "
                 "offered", f"{result.returncode} {state} {tool!r} "
                 f"{result.stderr.decode('utf-8')!r} {offered}")


# The patch mode's offered files, read back from their blob: URLs.
READ_PATCHED = READ_COMPARED.replace("#compare-files", "#patch-files")

# What may stand in the patch mode's text of either language besides the
# product's names: the formats and the exports' names.
PATCH_NAMES = ["MonsterData", "ItemData", "CSV", "JSON", "BPS", "IPS", ".bps"]

PATCH_STATE = """
const t = document.getElementById('patch-tool');
return [document.body.dataset.patchState,
        document.getElementById('patch-words').textContent,
        t ? t.textContent : null,
        document.getElementById('patch-changes-section').hidden ? null :
            document.getElementById('patch-changes').textContent,
        document.querySelectorAll('#patch-files a').length];
"""


def patch_in_page(driver, page, base, edits):
    """index.html#patch, freshly loaded, given `base` and then `edits`; the
    final state."""
    # Loaded anew: a link to the same page with only its #part would keep
    # the last run's files.
    driver.get("about:blank")
    driver.get(page.as_uri() + "#patch")
    wait_for(driver, "return document.body.dataset.ready === '1'")
    driver.find_element(By.ID, "patch-base").send_keys(str(base.resolve()))
    driver.find_element(By.ID, "patch-edits").send_keys(
        "\n".join(str(e.resolve()) for e in edits))
    try:
        wait_for(driver, "return ['done', 'unchanged', 'error'].includes("
                         "document.body.dataset.patchState)")
    except TimeoutException:
        return "timeout"
    return driver.execute_script("return document.body.dataset.patchState")


def make_patch_edits(folder):
    """Edits of the exports in `folder`, as a spreadsheet saves them back;
    `bad.csv` holds two values the tool refuses."""
    with open(folder / "MonsterData.csv", encoding="utf-8-sig",
              newline="") as f:
        monsters = list(csv.reader(f))
    monsters[12][monsters[0].index("attack")] = "1000"
    with open(folder / "monsters.csv", "w", encoding="utf-8-sig",
              newline="") as f:
        csv.writer(f, lineterminator="\r\n").writerows(monsters)
    monsters[12][monsters[0].index("attack")] = "1100"
    monsters[20][monsters[0].index("level")] = "x"
    with open(folder / "bad.csv", "w", encoding="utf-8", newline="") as f:
        csv.writer(f, lineterminator="\n").writerows(monsters)
    with open(folder / "ItemData.csv", encoding="utf-8-sig",
              newline="") as f:
        items = list(csv.reader(f))
    items[5][items[0].index("price")] = "12345"
    with open(folder / "items-932.csv", "w", encoding="cp932",
              newline="") as f:
        csv.writer(f, lineterminator="\n").writerows(items)
    document = json.loads((folder / "ItemData.json").read_text("utf-8"))
    document["items"][7]["price"] = 54321
    (folder / "items.json").write_text(
        json.dumps(document, ensure_ascii=False, indent=1), "utf-8")


def check_patch(checks, driver, page, work, args, shots):
    """index.html#patch: its base input, then its edits input (multiple);
    as soon as both are given, the Linux program's change list and its
    .bps, .ips and patched image byte for byte, or its error lines with
    nothing offered; the mode's words in both languages."""
    driver.get(page.as_uri() + "#patch")
    wait_for(driver, "return document.body.dataset.ready === '1'")
    inputs = driver.execute_script("""
      return [...document.querySelectorAll('input[type=file]')]
          .filter((i) => i.closest('[hidden]') === null)
          .map((i) => [i.id, i.multiple]);""")
    checks.check(inputs == [["patch-base", False], ["patch-edits", True]],
                 "#patch opens the patch mode, the base input then the "
                 "edits' (multiple)", str(inputs))
    cases = [
        # (case, layout, edits, the state the page ends in)
        ("CSV with a BOM and JSON, a headered base", "4m-header",
         ["monsters.csv", "items.json"], "done"),
        ("a code page 932 CSV", "4m", ["items-932.csv"], "done"),
        # (each record given once: the CSV of one table, the JSON of the
        # other)
        ("the untouched exports", "6m",
         ["MonsterData.csv", "ItemData.json"], "unchanged"),
        ("values refused", "4m", ["bad.csv", "items.json"], "error"),
        ("a base of the wrong size", "short", ["monsters.csv"], "error"),
    ]
    for case, layout, edits, wanted in cases:
        folder = work / "patch" / case.replace(" ", "-")
        folder.mkdir(parents=True)
        base = folder / "zt8.smc"
        subprocess.run([args.sample_rom, str(base), "--layout",
                        "4m" if layout == "short" else layout], check=True)
        subprocess.run([args.zt8dump, "--format", "csv,json", "zt8.smc"],
                       cwd=folder, check=True, capture_output=True)
        make_patch_edits(folder)
        if layout == "short":
            with open(base, "r+b") as f:
                f.truncate(1000)
        dry = run([args.zt8dump, "patch", "--dry-run", "-o", "zt8.bps", "--",
                   "zt8.smc", *edits], cwd=folder)
        outputs = ["zt8.bps", "zt8.ips", "zt8-edited.smc"]
        want = {}
        if wanted == "done":
            for out in outputs:
                made = run([args.zt8dump, "patch", "-o", out, "--", "zt8.smc",
                            *edits], cwd=folder)
                checks.check(made.returncode == 0,
                             f"patch {case}: the Linux program writes {out}",
                             made.stderr.decode("utf-8", "replace"))
                want[out] = (folder / out).read_bytes()
        state = patch_in_page(driver, page, base, [folder / e for e in edits])
        _, words, tool, changes, offered = driver.execute_script(
            PATCH_STATE)
        checks.check(state == wanted, f"patch {case}: the page's result",
                     f"{state} {words!r} {tool!r}")
        if wanted == "done":
            checks.check(dry.returncode == 0 and
                         changes == dry.stdout.decode("utf-8") and tool is None,
                         f"patch {case}: the Linux program's change list",
                         f"{changes!r} {dry.stdout.decode('utf-8')!r}")
            got = driver.execute_async_script(READ_PATCHED)
            if isinstance(got, dict):
                checks.check(False, f"patch {case}: reading the downloads",
                             got["error"])
                continue
            checks.check([name for name, _, _ in got] == outputs and
                         all(href.startswith("blob:") for _, href, _ in got),
                         f"patch {case}: the three files offered as blobs",
                         str([name for name, _, _ in got]))
            offered_bytes = {name: base64.b64decode(b) for name, _, b in got}
            for out, data in want.items():
                checks.check(offered_bytes.get(out) == data,
                             f"patch {case}: {out} byte for byte",
                             f"{len(offered_bytes.get(out) or b'')} bytes, "
                             f"the tool wrote {len(data)}")
            if layout == "4m-header":
                driver.execute_script("window.scrollTo(0, 0)")
                screenshot(driver, shots / "patch.png", full=True)
                # The words said again in Japanese; the tool's stay.
                driver.find_element(
                    By.CSS_SELECTOR, '#languages button[data-lang="ja"]'
                ).click()
                _, text, _, _ = driver.execute_script(VISIBLE_TEXT)
                # The change list is the tool's own.
                wrong = foreign_text(text.replace(changes, ""), "ja",
                                     [base.name, *outputs,
                                                  *PATCH_NAMES, *edits])
                checks.check(not wrong and driver.execute_script(
                    "return document.getElementById('patch-changes')"
                    ".textContent") == changes,
                    f"patch {case}: the result said again in Japanese",
                    str(wrong))
                screenshot(driver, shots / "patch-ja.png", full=True)
                driver.find_element(
                    By.CSS_SELECTOR, '#languages button[data-lang="en"]'
                ).click()
        elif wanted == "unchanged":
            checks.check(dry.returncode == 0 and
                         tool == dry.stdout.decode("utf-8").strip() ==
                         "変更はありません" and offered == 0 and changes is None,
                         f"patch {case}: the tool's 変更はありません, nothing "
                         f"offered", f"{tool!r} {offered} {changes!r}")
        else:
            lines = dry.stderr.decode("utf-8").strip()
            checks.check(dry.returncode == 1 and lines and tool == lines and
                         offered == 0 and changes is None,
                         f"patch {case}: the Linux program's errors, nothing "
                         f"offered", f"{tool!r} {lines!r} {offered}")
            if layout == "4m":
                screenshot(driver, shots / "patch-error.png")


def ups_number(n):
    """A UPS (and BPS) variable-length number."""
    out = bytearray()
    while True:
        low = n & 0x7F
        n >>= 7
        if n == 0:
            out.append(0x80 | low)
            return bytes(out)
        out.append(low)
        n -= 1


def write_ups(source, target, path):
    """A UPS patch from `source` to `target` (images of one size), written
    here from the format's description: each run of changed bytes after a
    skip, XORed, ended by a zero; the three CRC-32s (zlib's) at the end."""
    assert len(source) == len(target)
    out = bytearray(b"UPS1" + ups_number(len(source)) +
                    ups_number(len(target)))
    i = at = 0
    while i < len(target):
        if source[i] == target[i]:
            i += 1
            continue
        out += ups_number(i - at)
        while i < len(target) and source[i] != target[i]:
            out.append(source[i] ^ target[i])
            i += 1
        out.append(0)
        i += 1
        at = i
    for data in (source, target):
        out += zlib.crc32(data).to_bytes(4, "little")
    out += zlib.crc32(bytes(out)).to_bytes(4, "little")
    path.write_bytes(bytes(out))


def image_of(path):
    """The image in a file, behind its copier header if it has one."""
    data = path.read_bytes()
    return data[512:] if len(data) % 0x8000 == 512 else data


def make_hack(args, folder, layout, kind):
    """zt8.smc of `layout`, and hack.KIND that changes a monster's attack in
    it: BPS and IPS written by the Linux program, UPS by write_ups from the
    image the Linux program patched."""
    base = folder / "zt8.smc"
    subprocess.run([args.sample_rom, str(base), "--layout", layout],
                   check=True)
    subprocess.run([args.zt8dump, "--format", "csv,json", "zt8.smc"],
                   cwd=folder, check=True, capture_output=True)
    make_patch_edits(folder)
    hack = folder / f"hack.{kind}"
    out = hack.name if kind != "ups" else "edited.smc"
    subprocess.run([args.zt8dump, "patch", "-o", out, "--", "zt8.smc",
                    "monsters.csv"], cwd=folder, check=True,
                   capture_output=True)
    if kind == "ups":
        write_ups(image_of(base), image_of(folder / out), hack)
    return base, hack


def linux_patch_line(zt8dump, folder, args):
    """The first line the Linux program prints of a refused patch, run in
    `folder` on files named as the page names them, and its status."""
    out = folder / "refused-out"
    out.mkdir(exist_ok=True)
    result = run([zt8dump, "-o", str(out.resolve()), *args], cwd=folder)
    lines = result.stderr.decode("utf-8").splitlines()
    return result.returncode, (lines[0] if lines else ""), sorted(
        os.listdir(out))


PATCH_PANEL = """
const facts = (id) => {
  const got = {};
  for (const dd of document.querySelectorAll('#' + id + ' dd')) {
    got[dd.dataset.key] = dd.textContent;
  }
  return got;
};
return {hidden: document.getElementById('info-section').hidden,
        patch: facts('info-list'),
        imageHidden: document.getElementById('info-image').hidden,
        image: facts('info-image'),
        labels: [...document.querySelectorAll('#info-section dt, '
                                              + '#info-section h2, '
                                              + '#info-section h3')]
            .filter((e) => !e.hidden).map((e) => e.textContent)
            .join('\\n')};
"""


def check_patch_panel(checks, driver, case, want, refusal=None):
    """The info panel describes the patch as the Linux program's
    `info --json [--base ROM] PATCH` does: its format and CRC-32s, whether
    it applies (and the tool's line when it does not), and the patched
    image's digests and title."""
    shown = driver.execute_script(PATCH_PANEL)
    if not checks.check(not shown["hidden"],
                        f"{case}: the info panel shown"):
        return
    p = want["patch"]
    expected = {"file": want["file"], "patch.format": p["format"].upper()}
    if p["format"] == "ips":
        expected["patch.records"] = str(p["records"])
    else:
        expected["patch.sourceCrc32"] = p["sourceCrc32"]
        expected["patch.targetCrc32"] = p["targetCrc32"]
    got = {key: shown["patch"].get(key) for key in expected}
    checks.check(got == expected, f"{case}: the patch's facts", str(got))
    if "applies" not in want:
        checks.check("applies" not in shown["patch"] and
                     shown["imageHidden"],
                     f"{case}: no base, nothing said of applying",
                     str(shown["patch"]))
        return
    applies = shown["patch"].get("applies")
    checks.check(applies in ("yes", "no", "当てられます", "当てられません") and
                 (applies in ("yes", "当てられます")) == want["applies"],
                 f"{case}: whether the patch applies", str(applies))
    checks.check(shown["patch"].get("refusal") == refusal,
                 f"{case}: the tool's line of why it does not apply",
                 f"{shown['patch'].get('refusal')!r} {refusal!r}")
    if want["applies"]:
        image = {key: shown["image"].get("romHashes." + key)
                 for key in ("crc32", "md5", "sha1", "sha256")}
        checks.check(not shown["imageHidden"] and
                     image == want["romHashes"] and
                     shown["image"].get("header.title") ==
                     want["header"]["title"],
                     f"{case}: the patched image's digests and title",
                     str(shown["image"]))
    else:
        checks.check(shown["imageHidden"],
                     f"{case}: no patched image when it does not apply")


def linux_patch_info(zt8dump, folder, *args):
    result = run([zt8dump, "info", "--json", *args], cwd=folder)
    return json.loads(result.stdout.decode("utf-8"))


def check_dump_patches(checks, driver, page, work, args, shots):
    """The one-ROM mode given a ROM and a patch (chosen together, dropped
    together, or the patch dropped after the ROM): the Linux program's
    files of `--base ROM PATCH` byte for byte, the patched image's tables,
    and the patch in the info panel; refused patches with the Linux
    program's line and nothing offered; in both languages."""
    cases = [
        # (format, the base's layout, how the two are given)
        ("bps", "4m-header", "chosen"),
        ("ips", "4m", "dropped"),
        ("ups", "6m", "after"),
    ]
    hacks = {}
    for kind, layout, given in cases:
        case = f"dump {kind} patch on a {layout} base, {given}"
        folder = work / "dump-patch" / kind
        folder.mkdir(parents=True)
        base, hack = make_hack(args, folder, layout, kind)
        hacks[kind] = (folder, base, hack)
        expected = linux_reference(args.zt8dump, hack, folder / "linux",
                                   True, base=base)
        driver.get("about:blank")
        driver.get(page.as_uri())
        wait_for(driver, "return document.body.dataset.ready === '1'")
        if given == "chosen":
            state = upload(driver, base, hack)
        elif given == "dropped":
            # The patch first: the files are told apart by their bytes.
            _, state = drop_files(driver, [[hack, base]])
        else:
            upload(driver, base)
            _, state = drop_files(driver, [[hack]])
        shown = driver.execute_script(
            "return [document.body.dataset.rom, document.body.dataset.base]")
        if not checks.check(state == "done" and
                            shown == [hack.name, base.name],
                            f"{case}: run finished on the patched image",
                            f"{state} {shown} {shown_message(driver)}"):
            continue
        check_downloads(checks, driver, case, expected)
        check_tables(checks, driver, case,
                     folder / "linux" / "sjis" / "ZT8Data.html")
        check_patch_panel(checks, driver, case, linux_patch_info(
            args.zt8dump, folder, "--base", base.name, "--", hack.name))
        if kind == "bps":
            driver.execute_script("window.scrollTo(0, 0)")
            screenshot(driver, shots / "dump-patched.png", full=True)
            # Said again in Japanese: the page's words and the panel's
            # labels; the tool's own words stay.
            driver.find_element(
                By.CSS_SELECTOR, '#languages button[data-lang="ja"]').click()
            said = driver.execute_script(
                "return document.querySelector('#message .detail')"
                ".textContent + '\\n' + arguments[0]",
                driver.execute_script(PATCH_PANEL)["labels"])
            wrong = foreign_text(said, "ja",
                                 [base.name, hack.name, "CRC-32", "MD5",
                                  "SHA-1", "SHA-256"])
            checks.check(not wrong and hack.name in said,
                         f"{case}: the result said again in Japanese",
                         str(wrong))
            check_patch_panel(checks, driver, case + " (ja)",
                              linux_patch_info(args.zt8dump, folder,
                                               "--base", base.name, "--",
                                               hack.name))
            screenshot(driver, shots / "dump-patched-ja.png", full=True)
            driver.find_element(
                By.CSS_SELECTOR, '#languages button[data-lang="en"]').click()
            said = driver.execute_script(
                "return document.querySelector('#message .detail')"
                ".textContent")
            checks.check(not foreign_text(said, "en", [base.name, hack.name]),
                         f"{case}: the result said again in English", said)

    # A patch of more than 16 MiB, read whole as the Linux program reads
    # one (an IPS that writes one stretch of the ROM over and over with
    # what it holds, then the hack's records).
    ips_folder, ips_base, ips_hack = hacks["ips"]
    big = ips_folder / "big.ips"
    stretch = image_of(ips_base)[0x8000:0x8000 + 0xFFFF]
    record = (0x8000).to_bytes(3, "big") + len(stretch).to_bytes(2, "big")
    big.write_bytes(b"PATCH" + (record + stretch) * 270 +
                    ips_hack.read_bytes()[len(b"PATCH"):])
    case = f"dump of a {big.stat().st_size / 2**20:.1f} MiB IPS patch"
    expected = linux_reference(args.zt8dump, big, ips_folder / "linux-big",
                               True, base=ips_base)
    driver.get("about:blank")
    driver.get(page.as_uri())
    wait_for(driver, "return document.body.dataset.ready === '1'")
    state = upload(driver, ips_base, big)
    if checks.check(state == "done", f"{case}: run finished on the patched "
                    "image", f"{state} {shown_message(driver)}"):
        check_downloads(checks, driver, case, expected)

    # Refused: a ROM the patch is not for, a UPS patch given the image it
    # makes, a patch with no ROM given or shown.
    bps_folder, bps_base, bps_hack = hacks["bps"]
    other = bps_folder / "other.smc"
    subprocess.run([args.sample_rom, str(other), "--seed", "7"], check=True)
    ups_folder, _, ups_hack = hacks["ups"]
    refused = [
        ("a BPS patch on another ROM", bps_folder, other, bps_hack, 1),
        ("a UPS patch on the image it makes", ups_folder,
         ups_folder / "edited.smc", ups_hack, 1),
        ("a patch with no ROM", bps_folder, None, bps_hack, 2),
    ]
    for case, folder, base, hack, status in refused:
        with_base = ["--base", base.name] if base else []
        want_status, line, written = linux_patch_line(
            args.zt8dump, folder, [*with_base, "--", hack.name])
        driver.get("about:blank")
        driver.get(page.as_uri())
        wait_for(driver, "return document.body.dataset.ready === '1'")
        state = upload(driver, *([base, hack] if base else [hack]))
        message = driver.execute_script(
            "const t = document.getElementById('message-text');"
            "return [t ? t.textContent : null, t ? t.lang : null,"
            " document.getElementById('message').className,"
            " document.querySelectorAll('#file-list a').length,"
            " document.getElementById('results').hidden &&"
            " document.getElementById('table-section').hidden]")
        checks.check(want_status == status and line.startswith(
                         f"zt8dump: {hack.name}: ") and not written and
                     state == "error" and
                     message == [line, "ja", "error", 0, True],
                     f"dump refused, {case}: the Linux program's line, "
                     f"nothing offered",
                     f"{want_status} {line!r} {written} {state} {message}")
        check_patch_panel(checks, driver, f"dump refused, {case}",
                          linux_patch_info(args.zt8dump, folder, *with_base,
                                           "--", hack.name),
                          refusal=line if base else None)
        if base is other:
            screenshot(driver, shots / "dump-patch-refused.png", full=True)


def main():
    parser = argparse.ArgumentParser()
    for name in ("page", "zt8dump", "sample-rom", "e2e-rom", "work",
                 "screenshots", "figures"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()
    for name in ("zt8dump", "sample_rom", "e2e_rom"):
        setattr(args, name, str(Path(getattr(args, name)).resolve()))
    page = Path(args.page).resolve()
    work = Path(args.work)
    shots = Path(args.screenshots)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    downloads = work / "downloads"
    downloads.mkdir()
    checks = Checks()
    with_options = linux_cli_has_options(args.zt8dump)
    if not with_options:
        print("note: the Linux program has no --format/--encoding yet; "
              "comparing the text reports only")

    sample = work / "language.smc"
    subprocess.run([args.sample_rom, str(sample), "--layout", "4m-header"],
                   check=True)
    check_languages(checks, page, work, shots, sample, args.zt8dump)

    driver, profile = start_browser(downloads)
    figures = {}
    try:
        # The browser starts on its own new-tab page, which loads chrome://
        # resources of its own: leave it, and forget what it asked for.
        driver.get("about:blank")
        driver.get_log("performance")
        driver.get(page.as_uri())
        wait_for(driver, "return document.body.dataset.ready === '1'")
        screenshot(driver, shots / "empty.png")
        # The keyboard reaches the file choice first, and shows it.
        driver.find_element(By.TAG_NAME, "body").send_keys(Keys.TAB)
        checks.check(driver.execute_script(
            "return document.activeElement.id") == "rom",
            "the first Tab focuses the file choice")
        screenshot(driver, shots / "focus.png")
        checks.check("sent nowhere" in driver.find_element(
            By.ID, "privacy").text, "the page says the ROM is sent nowhere")

        first = True
        for case, rom_args in SAMPLES:
            rom = work / f"{case}.smc"
            subprocess.run([args.sample_rom, str(rom), *rom_args], check=True)
            expected = linux_reference(args.zt8dump, rom, work / case,
                                       with_options)
            state = upload(driver, rom)
            if not checks.check(state == "done", f"{case}: run finished",
                                str(shown_message(driver))):
                continue
            checks.check(shown_message(driver)[:2] == ["終了", "終了しました"],
                         f"{case}: completion message",
                         str(shown_message(driver)))
            check_info(checks, driver, case, linux_info(args.zt8dump, rom))
            if with_options:
                check_tables(checks, driver, case,
                             work / case / "sjis" / "ZT8Data.html")
            check_downloads(checks, driver, case, expected)
            if first:
                check_real_download(checks, driver, downloads, expected)
                check_drop(checks, driver, rom, expected)
                driver.execute_script("window.scrollTo(0, 0)")
                screenshot(driver, shots / "tables.png", full=True)
                first = False

        # Two ROMs whose files differ.
        roms = [work / "queue-a.smc", work / "queue-b.smc"]
        for seed, rom in enumerate(roms, 1):
            subprocess.run([args.sample_rom, str(rom), "--seed", str(seed)],
                           check=True)
        check_files_given_together(
            checks, driver, *roms,
            {rom.name: linux_reference(args.zt8dump, rom,
                                       work / rom.stem,
                                       with_options) for rom in roms})
        check_message_in_view_on_a_phone(checks, driver, roms[1])

        # Time from the file being read to the tables painted, worst case.
        # The window is made tall enough for the tables' frame to be in
        # view: a frame out of view is not drawn until it is scrolled to.
        rom = work / "worst-case.smc"
        copy = work / "worst-case-again.smc"
        shutil.copyfile(rom, copy)
        times = {"core": [], "paint": [], "loaded": [], "given": [],
                 "info": []}
        driver.set_window_size(1280, 2600)
        for i in range(TIMED_RUNS):
            if upload(driver, copy if i % 2 == 0 else rom) != "done":
                continue
            core_ms, loaded_ms, read_at = (float(v) for v in
                                           driver.execute_script("""
              const d = document.body.dataset;
              return [d.coreMs, d.tablesMs, d.readAt];"""))
            times["core"].append(core_ms)
            times["loaded"].append(loaded_ms)
            # The tables' page says when its first rows were drawn.
            try:
                wait_for(driver, "return !!document.body.dataset.tablesAt",
                         timeout=20)
            except TimeoutException:
                checks.check(False, "worst case: the tables are painted")
                continue
            # The tables' first paint, on the clock all documents share.
            driver.switch_to.frame(driver.find_element(By.ID, "tables"))
            paint = driver.execute_script("""
              const p = performance.getEntriesByName('first-contentful-paint');
              return p.length ? performance.timeOrigin + p[0].startTime : null;
            """)
            driver.switch_to.default_content()
            if paint is not None:
                times["paint"].append(paint - read_at)
            # From the file input's change to both the info panel and the
            # tables painted: the panel's frame after its render, the
            # tables' first rows drawn (or its first paint, if later).
            given_at, info_at, tables_at = (float(v) for v in
                                            driver.execute_script("""
              const d = document.body.dataset;
              return [d.givenAt, d.infoPaintAt, d.tablesAt];"""))
            times["given"].append(max(info_at, tables_at, paint or 0) -
                                  given_at)
            times["info"].append(info_at - given_at)
        driver.set_window_size(1280, 1000)
        checks.check(len(times["given"]) == TIMED_RUNS,
                     "worst case: repeated runs finish, tables painted")
        # After many runs the page holds the shown tables' frame and the
        # hidden one made for the next file, and none of the earlier ones.
        frames = driver.execute_script("""
          return [...document.querySelectorAll('#frame-wrap iframe')]
              .map((f) => [f.id, f.hidden, getComputedStyle(f).visibility]);
        """)
        checks.check(frames == [["tables", False, "visible"],
                                ["", True, "visible"]],
                     "worst case: only the shown and the next tables' frame "
                     "are kept", str(frames))
        figures["times"] = times

        for case, (kind, making), message in REFUSED:
            rom = work / f"{case}.smc"
            if kind == "bytes":
                with open(rom, "wb") as f:
                    f.truncate(making)
            else:
                subprocess.run([args.e2e_rom, str(rom), *making], check=True)
            status, caption, text, written = linux_message(
                args.zt8dump, rom, work / case)
            checks.check(status == 1 and (caption, text) == message,
                         f"{case}: the Linux program's message",
                         f"{status} {caption!r} {text!r}")
            state = upload(driver, rom)
            shown = shown_message(driver)
            check_info(checks, driver, case, linux_info(args.zt8dump, rom))
            checks.check(state == "error" and shown[:2] == [caption, text] and
                         "error" in shown[2],
                         f"{case}: the page shows the tool's message",
                         f"{state} {shown}")
            offered = driver.execute_script(
                "return document.querySelectorAll('#file-list a').length")
            hidden = driver.execute_script(
                "return document.getElementById('results').hidden &&"
                " document.getElementById('table-section').hidden")
            # The desktop tool may leave the monster report of a run that
            # failed on an item behind; the page offers nothing of a failed
            # run.
            checks.check(offered == 0 and hidden,
                         f"{case}: nothing offered after a failure",
                         f"page {offered} links, tool wrote {written}")
            if case == "noise-4m":
                screenshot(driver, shots / "error.png")

        # A narrow screen (a phone or a small tablet) after a run.
        upload(driver, work / "sample-4m.smc")
        driver.set_window_size(420, 900)
        screenshot(driver, shots / "narrow.png", full=True)
        driver.set_window_size(1280, 1000)

        check_compare(checks, driver, page, work, args, shots)
        check_info_without_browser_digests(checks, driver, page, work,
                                           args.zt8dump)
        check_patch(checks, driver, page, work, args, shots)
        check_dump_patches(checks, driver, page, work, args, shots)

        folder = page.parent.as_uri() + "/"
        seen = requests_made(driver)
        checks.check(page.as_uri() in seen,
                     "the request log holds the page's own load",
                     str(sorted(seen)[:5]))
        outside = sorted(u for u in seen
                         if not (u.startswith(folder) or
                                 u.startswith(("blob:", "data:"))))
        checks.check(not outside, "no request outside the page's own files",
                     str([u[:100] for u in outside]))
        figures["page_bytes"] = page.stat().st_size
        figures["page_files"] = sorted(
            os.path.basename(u) for u in seen if u.startswith("file:"))
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)

    loaded = [page.parent / name for name in figures.get("page_files", [])]
    total = sum(p.stat().st_size for p in loaded if p.exists()) or \
        figures.get("page_bytes", 0)
    packed = len(gzip.compress(page.read_bytes(), 9))
    lines = [
        f"page size (everything it loads): {total} bytes "
        f"({', '.join(figures.get('page_files', [])) or page.name}; "
        f"{packed} bytes gzipped)",
    ]
    described = {
        "core": "the core's runs (every file, both encodings)",
        "paint": "the tables' first paint",
        "loaded": "the tables' page loaded, two frames later, and every "
                  "file ready",
    }
    given = figures.get("times", {}).get("given")
    if given:
        lines.append(
            f"worst-case image (4 MiB), file input's change to the first "
            f"paint of the info panel and the tables: median "
            f"{statistics.median(given):.1f} ms, max {max(given):.1f} ms "
            f"({', '.join(f'{t:.0f}' for t in given)})")
    info = figures.get("times", {}).get("info")
    if info:
        lines.append(
            f"worst-case image, file input's change to the info panel's "
            f"first paint: median {statistics.median(info):.1f} ms, max "
            f"{max(info):.1f} ms ({', '.join(f'{t:.0f}' for t in info)})")
    for key, what in described.items():
        values = figures.get("times", {}).get(key)
        if values:
            lines.append(
                f"worst-case image, file read to {what}: median "
                f"{statistics.median(values):.1f} ms, max {max(values):.1f} "
                f"ms ({', '.join(f'{t:.0f}' for t in values)})")
    Path(args.figures).write_text("\n".join(lines) + "\n", encoding="utf-8")
    print("\n".join(lines))
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
