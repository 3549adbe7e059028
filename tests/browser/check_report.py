#!/usr/bin/python3
"""Opens a report.html in headless Chromium and checks what a reader sees:
every figure loaded, every table's numbers those of the TSV beside the page
(exact in data-exact, and shown rounded as syllex.report rounds them), and
nothing fetched from a network. Saves a screenshot of the whole page.

Usage: check_report.py REPORT_HTML SCREENSHOT_PNG
Exits 0 when all holds, 1 naming what does not, 77 when Chromium,
chromedriver or python3-selenium is missing (Debian: chromium
chromium-driver python3-selenium).
"""
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "python", "syllex"))
import report  # noqa: E402
import tables  # noqa: E402

# The flags that work in containers and CI: no sandbox, GPU, network services
# or first-run dialogs, and a profile of its own.
FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--disable-dev-shm-usage", "--window-size=1400,1000"]

READ_TABLES = """
return Array.from(document.querySelectorAll('table[data-source]')).map(t => ({
  source: t.dataset.source,
  header: Array.from(t.querySelectorAll('th')).map(th => th.textContent),
  rows: Array.from(t.querySelectorAll('tr')).slice(1).map(tr =>
    Array.from(tr.querySelectorAll('td')).map(td =>
      ({shown: td.textContent, exact: td.dataset.exact === undefined ? null : td.dataset.exact})))
}));
"""
READ_IMAGES = """
return Array.from(document.images).map(i => ({alt: i.alt, complete: i.complete,
  width: i.naturalWidth, scheme: i.src.split(':')[0]}));
"""


def browser(profile):
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError:
        return None
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    driver = shutil.which("chromedriver")
    if not chromium or not driver:
        return None
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for flag in FLAGS + [f"--user-data-dir={profile}"]:
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service(driver), options=options)


def check_tables(shown, folder):
    problems, checked = [], 0
    for table in shown:
        source = tables.read(os.path.join(folder, table["source"]))
        if not source.header:
            problems.append(f"{table['source']}: no such table beside the page")
            continue
        for row in table["rows"]:
            cells = dict(zip(table["header"], row))
            exact = {c: (cell["exact"] if cell["exact"] is not None else cell["shown"])
                     for c, cell in cells.items()}
            if not any(all(r.get(c) == v for c, v in exact.items()) for r in source.rows):
                problems.append(f"{table['source']}: a row shown is none of the table's: {exact}")
            for c, cell in cells.items():
                if cell["exact"] is not None and cell["shown"] != report.rounded(cell["exact"]):
                    problems.append(f"{table['source']}: {c} {cell['exact']} shown as "
                                    f"{cell['shown']!r}, not {report.rounded(cell['exact'])!r}")
            checked += 1
    return problems, checked


def main(page, screenshot):
    page = os.path.abspath(page)
    with tempfile.TemporaryDirectory(prefix="syllex-browser-") as profile:
        driver = browser(profile)
        if driver is None:
            print("skipped: needs chromium, chromium-driver and python3-selenium")
            return 77
        try:
            driver.get("file://" + page)
            images = driver.execute_script(READ_IMAGES)
            shown = driver.execute_script(READ_TABLES)
            logs = [entry["message"] for entry in driver.get_log("browser")
                    if entry["level"] in ("SEVERE", "WARNING")]
            height = driver.execute_script("return document.documentElement.scrollHeight")
            driver.set_window_size(1400, min(max(height, 1000), 30000))
            driver.save_screenshot(screenshot)
        finally:
            driver.quit()
    problems = [f"figure {i['alt']!r} did not load" for i in images
                if not i["complete"] or i["width"] == 0]
    problems += [f"figure {i['alt']!r} is not embedded ({i['scheme']}:)" for i in images
                 if i["scheme"] != "data"]
    problems += [f"the browser said: {message}" for message in logs]
    table_problems, rows = check_tables(shown, os.path.dirname(page))
    problems += table_problems
    if not shown:
        problems.append("no table of a TSV on the page")
    for problem in problems:
        print(f"{page}: {problem}", file=sys.stderr)
    print(f"{page}: {len(images)} figures, {len(shown)} tables of {rows} rows checked in "
          f"Chromium; screenshot {screenshot}")
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
