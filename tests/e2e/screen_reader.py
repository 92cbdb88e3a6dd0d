"""The screen reader Debian ships (Orca), run as a blind operator runs it but
with its speech output off: these machines have no speech server, and Orca
would wait on one. What it would have spoken is read from its debug log,
where every utterance is a line "SPEECH OUTPUT: '...'".

Orca keeps its settings in a throwaway folder of its own and runs in a
process namespace of its own when it can (as root), so that it sees no other
Orca of the machine: Orca refuses to start beside another one of the same
user."""
import os
import re
import shutil
import subprocess
import time

from atspi_driver import ScenarioError, pump

# The utterance, then its voice: "SPEECH OUTPUT: 'text' {'established': ...".
_SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'(?: voice=\S+)? ?\{'")


class ScreenReader:
    def __init__(self, workdir, artifacts):
        self.home = os.path.join(workdir, "orca-home")
        self.log_path = os.path.join(artifacts, "orca-debug.log")
        self.process = None
        self._read = 0      # bytes of the log already read
        self._spoken = []   # every utterance so far
        self._mark = 0      # utterances before the current step

    def start(self, timeout=60.0):
        orca = shutil.which("orca")
        if orca is None:
            raise ScenarioError("the screen reader is missing: orca is not installed "
                                "(run tools/setup-debian)")
        for folder in ("config", "data", "cache", "prefs"):
            os.makedirs(os.path.join(self.home, folder), exist_ok=True)
        env = dict(os.environ, HOME=self.home,
                   XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                   XDG_DATA_HOME=os.path.join(self.home, "data"),
                   XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                   GSETTINGS_BACKEND="memory")
        here = os.path.dirname(os.path.abspath(__file__))
        command = [os.path.join(here, "orca-silent"), "--disable", "braille",
                   "--user-prefs", os.path.join(self.home, "prefs"),
                   "--debug-file", self.log_path]
        if os.geteuid() == 0 and shutil.which("unshare"):
            command = ["unshare", "--pid", "--fork", "--mount-proc", "--kill-child"] + command
        output = open(os.path.join(os.path.dirname(self.log_path), "orca.out"), "w")
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                        stdout=output, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + timeout
        while not any("Screen reader on" in s for s in self.spoken()):
            if self.process.poll() is not None:
                raise ScenarioError(f"the screen reader failed to start (exit code "
                                    f"{self.process.returncode}); see orca.out")
            if time.monotonic() >= deadline:
                raise ScenarioError(f"the screen reader did not start within {timeout:.0f}s")
            time.sleep(0.1)

    def stop(self):
        if self.process is None or self.process.poll() is not None:
            return
        self.process.terminate()
        try:
            self.process.wait(timeout=3)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=10)

    def spoken(self):
        """Every utterance so far, read anew from the log."""
        pump()
        if os.path.exists(self.log_path):
            with open(self.log_path, "rb") as log:
                log.seek(self._read)
                chunk = log.read()
            end = chunk.rfind(b"\n") + 1  # a line still being written waits
            self._read += end
            for line in chunk[:end].decode("utf-8", "replace").splitlines():
                match = _SPOKEN.search(line)
                if match:
                    self._spoken.append(match.group(1))
        return self._spoken

    def mark(self):
        """Starts a step: what is said from now on."""
        self._mark = len(self.spoken())

    def since_mark(self):
        return self.spoken()[self._mark:]

    def wait_for(self, words, timeout=10.0):
        """Waits until everything said since the mark holds each of the words
        (case ignored); returns what was said."""
        deadline = time.monotonic() + timeout
        while True:
            said = " | ".join(self.since_mark())
            if all(w.lower() in said.lower() for w in words):
                return said
            if time.monotonic() >= deadline:
                missing = [w for w in words if w.lower() not in said.lower()]
                raise ScenarioError(f"the screen reader did not say {missing} within "
                                    f"{timeout:.0f}s; it said: {said!r}")
            time.sleep(0.05)
