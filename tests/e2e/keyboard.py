"""The operator's keyboard: keys sent to the X server as typed (XTEST), to
whichever window has the keyboard focus, through xdotool."""
import shutil
import subprocess

from atspi_driver import ScenarioError


def _xdotool(*args):
    if shutil.which("xdotool") is None:
        raise ScenarioError("xdotool is missing (run tools/setup-debian)")
    subprocess.run(["xdotool", *args], check=True, timeout=30)


def key(*names):
    """Presses keys one after another, e.g. key("Tab"), key("shift+Tab", "Down")."""
    _xdotool("key", "--delay", "40", *names)


def type_text(text):
    """Types text, Cyrillic too, a character at a time."""
    _xdotool("type", "--delay", "80", text)
