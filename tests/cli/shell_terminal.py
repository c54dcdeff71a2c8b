#!/usr/bin/env python3
"""`vespane shell` at a real terminal: a pseudo-terminal, typed keys, Ctrl-C, resizes.

Usage: shell_terminal.py VESPANE. Each case starts a shell on a fresh pseudo-terminal, types as
a person would and reads the screen's bytes; it prints ok or the first failure (exit 1).
"""
import fcntl
import os
import pty
import select
import signal
import struct
import subprocess
import sys
import termios
import time

VESPANE = sys.argv[1]
PROMPT = b"vespane> "


class Shell:
    def __init__(self, env=None, rows=40, cols=120):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execve(VESPANE, [VESPANE, "shell", "--memory"], env or self.plain_env())
        self.seen = b""
        self.resize(rows, cols)
        self.wait_for(PROMPT)

    @staticmethod
    def plain_env():
        # No UTF-8 locale from whoever runs the test: the shell must not depend on one.
        env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANG"}
        env["LANG"] = "C"
        env["TERM"] = "xterm"
        return env

    def resize(self, rows, cols):
        # The kernel sends SIGWINCH to the terminal's foreground process group.
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))

    def read(self, timeout):
        end = time.time() + timeout
        while time.time() < end:
            ready, _, _ = select.select([self.fd], [], [], max(0, end - time.time()))
            if not ready:
                return
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                return
            if not data:
                return
            self.seen += data

    def wait_for(self, text, timeout=20, after=0):
        end = time.time() + timeout
        while text not in self.seen[after:] and time.time() < end:
            self.read(0.1)
        if text not in self.seen[after:]:
            raise Failure("never saw %r; the screen had:\n%r" % (text, self.seen[-2000:]))

    def type(self, text):
        data = text.encode() if isinstance(text, str) else text
        for i in range(0, len(data), 256):
            os.write(self.fd, data[i : i + 256])
            self.read(0.02)

    def interrupt(self):
        before = len(self.seen)
        self.type(b"\x03")
        self.wait_for(PROMPT, after=before)

    def end(self, timeout=20):
        """The exit status, or -signal."""
        end = time.time() + timeout
        while time.time() < end:
            self.read(0.1)
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                os.close(self.fd)
                return os.waitstatus_to_exitcode(status)
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        raise Failure("the shell did not end; the screen had:\n%r" % self.seen[-2000:])


class Failure(Exception):
    pass


def answered(shell, verb):
    return ("unknown verb '%s'" % verb).encode() in shell.seen


def ctrl_c_drops_the_typed_line():
    shell = Shell()
    shell.type("dropped1")
    shell.interrupt()
    shell.type("kept1\n")
    shell.wait_for(b"unknown verb 'kept1'")
    # At an empty prompt too: the next line is not lost.
    shell.interrupt()
    shell.type("kept2\n")
    shell.wait_for(b"unknown verb 'kept2'")
    shell.type("exit\n")
    status = shell.end()
    for gone in ("dropped1", "dropped1kept1"):
        if answered(shell, gone):
            raise Failure("the dropped line ran: %r" % shell.seen)
    if status != 0:
        raise Failure("exit %d" % status)


def non_ascii_arrives_whole():
    shell = Shell()
    shell.type("é⌘中文\n")
    shell.wait_for("unknown verb 'é⌘中文'".encode())
    shell.type("exit\n")
    shell.end()


def the_shells_own_words_complete_by_tab():
    # The built-ins are offered beside the verbs; `exit` completed from `exi` then ends the shell.
    shell = Shell()
    shell.type("rec\t")
    shell.wait_for(b"ord ")
    shell.interrupt()
    shell.type("exi\t\n")
    status = shell.end()
    if answered(shell, "exi"):
        raise Failure("exi was not completed: %r" % shell.seen[-500:])
    if status != 0:
        raise Failure("exit %d" % status)


def resizing_during_a_long_line():
    shell = Shell()
    sizes = [(40, 120), (10, 30), (50, 200), (5, 20), (24, 80)]
    for i in range(50):
        shell.type("x" * 100)
        shell.resize(*sizes[i % len(sizes)])
    shell.resize(24, 80)
    # Past its longest a typed line is dropped, with a word, up to its end: what was typed after
    # the limit never runs as a line of its own. The shell stays.
    shell.wait_for(b"a typed line is at most")
    shell.type("\n")
    shell.type("zzz\n")
    shell.wait_for(b"unknown verb 'zzz'")
    shell.type("exit\n")
    status = shell.end()
    if status != 0:
        raise Failure("exit %d after resizes" % status)
    if b"unknown verb 'x" in shell.seen:
        raise Failure("the rest of the dropped line ran: %r" % shell.seen[-2000:])


def closed_standard_input_ends_the_shell():
    # The terminal stays its output; only its input is closed (`<&-`).
    leader, follower = pty.openpty()
    shell = subprocess.Popen(
        [VESPANE, "shell", "--memory"],
        stdin=subprocess.DEVNULL,
        stdout=follower,
        stderr=follower,
        preexec_fn=lambda: os.close(0),
    )
    os.close(follower)
    try:
        status = shell.wait(timeout=20)
    except subprocess.TimeoutExpired:
        shell.kill()
        shell.wait()
        raise Failure("the shell without standard input never ended")
    finally:
        os.close(leader)
    if status != 0:
        raise Failure("exit %d without standard input" % status)


CASES = [
    ctrl_c_drops_the_typed_line,
    non_ascii_arrives_whole,
    the_shells_own_words_complete_by_tab,
    resizing_during_a_long_line,
    closed_standard_input_ends_the_shell,
]

failed = False
for case in CASES:
    try:
        case()
    except Failure as e:
        failed = True
        print("FAIL %s: %s" % (case.__name__, e))
print("failed" if failed else "ok")
sys.exit(1 if failed else 0)
