#!/usr/bin/python3
"""LibreOffice Calc, opening a workbook that the program holds, opens it read-only, as it
does a workbook that another LibreOffice user holds; once the program has ended it opens it
for editing; and the program, opening a workbook that LibreOffice holds, names LibreOffice's
user. Skipped (77) where LibreOffice or its Python bridge is not installed.

usage: libreoffice_lock_check.py PROGRAM DRIVER WORKBOOK
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

try:
    import uno
    import unohelper
    from com.sun.star.task import XInteractionHandler
except ImportError:
    print("LibreOffice's Python bridge (python3-uno) is not installed: skipped")
    sys.exit(77)
if not shutil.which("soffice"):
    print("LibreOffice (libreoffice-calc-nogui) is not installed: skipped")
    sys.exit(77)


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.2)
    sys.exit(f"timed out waiting for {what}")


def connect(pipe):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.monotonic() + 60
    while True:
        try:
            context = resolver.resolve(f"uno:pipe,name={pipe};urp;StarOffice.ComponentContext")
            return context.ServiceManager.createInstanceWithContext(
                "com.sun.star.frame.Desktop", context)
        except Exception:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.3)


class Unanswered(unohelper.Base, XInteractionHandler):
    """As a user who closes LibreOffice's questions: without a handler at all it refuses to
    open a held document."""

    def handle(self, request):
        pass


def property_value(name, value):
    the_property = uno.createUnoStruct("com.sun.star.beans.PropertyValue")
    the_property.Name, the_property.Value = name, value
    return the_property


def opened(desktop, workbook):
    document = desktop.loadComponentFromURL(
        uno.systemPathToFileUrl(workbook), "_blank", 0,
        (property_value("Hidden", True), property_value("InteractionHandler", Unanswered())))
    if document is None:
        sys.exit("LibreOffice could not open the workbook")
    return document


def opened_read_only(desktop, workbook):
    document = opened(desktop, workbook)
    try:
        return document.isReadonly()
    finally:
        document.close(True)


def told_by_the_program(driver, workbook, folder):
    log = os.path.join(folder, "run.jsonl")
    subprocess.run([driver, "--workbook", workbook, "--log", log, "menu:File/exit"],
                   cwd=folder, check=True, timeout=60, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    with open(log) as lines:
        return [line for line in lines if '"event":"message"' in line]


def main(program, driver, source):
    with tempfile.TemporaryDirectory() as folder:
        workbook = os.path.join(folder, "tower.xlsm")
        shutil.copy(source, workbook)
        lock = os.path.join(folder, ".~lock.tower.xlsm#")
        env = dict(os.environ, ZENDAVO_WORKBOOK=workbook, QT_QPA_PLATFORM="offscreen",
                   HOME=folder)
        holder = subprocess.Popen([program], env=env, cwd=folder,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        pipe = f"zendavo_lock_check_{os.getpid()}"
        office = subprocess.Popen(
            ["soffice", "--headless", "--norestore", "--nologo",
             f"-env:UserInstallation=file://{folder}/office",
             f"--accept=pipe,name={pipe};urp;"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for(lambda: os.path.exists(lock), 60, "the program's lock")
            desktop = connect(pipe)
            if not opened_read_only(desktop, workbook):
                sys.exit("LibreOffice opened the workbook that the program holds for editing")
            holder.send_signal(signal.SIGTERM)
            holder.wait(timeout=60)
            if os.path.exists(lock):
                sys.exit("the program left its lock behind")
            document = opened(desktop, workbook)
            if document.isReadonly():
                sys.exit("LibreOffice still opened the workbook read-only after the program ended")
            told = told_by_the_program(driver, workbook, folder)
            document.close(True)
            if not any("in use by" in line for line in told):
                sys.exit(f"the program did not say that LibreOffice holds the workbook: {told}")
        finally:
            if holder.poll() is None:
                holder.kill()
            office.terminate()
            try:
                office.wait(timeout=20)
            except subprocess.TimeoutExpired:
                office.kill()
    print("LibreOffice opened the held workbook read-only, and for editing once it was let go;"
          " the program named LibreOffice's hold")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3])
