#!/usr/bin/env python3
"""Drives the built program the way a person does: at a real (pseudo-)terminal, under the
locales a rider's terminal has, and with standard output that fails or is closed early. The
program's texts come from dialogue/texts.h, what a pass writes from a transcript.

Usage: terminal_test.py path/to/tirvo
"""
import codecs
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = None
SOURCES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def program_texts():
    """Each text of dialogue/texts.h that is string literals alone, by name, as its bytes."""
    with open(os.path.join(SOURCES, "dialogue", "texts.h"), encoding="latin-1") as header:
        source = header.read()
    inside = r'(?:[^"\\]|\\.)*'  # a literal's characters and escapes
    texts = {}
    for name, literals in re.findall(
            r'inline constexpr std::string_view (\w+) =((?:\s*"' + inside + '")+);', source):
        texts[name] = b"".join(codecs.escape_decode(part.encode("latin-1"))[0]
                               for part in re.findall('"(' + inside + ')"', literals))
    return texts


def transcript_output(name):
    with open(os.path.join(SOURCES, "tests", "transcripts", name + ".out"), "rb") as expected:
        return expected.read()


TEXTS = program_texts()
PINION_QUESTION = TEXTS["pinion_question"]
BELL_QUESTION = TEXTS["bell_question"]
GEARBOX_QUESTION = TEXTS["gearbox_question"]
TYRE_QUESTION = TEXTS["tyre_question"]  # the program's own bytes, its a-grave 0xE0
# As a terminal gets it under a UTF-8 locale or the C locale.
TYRE_QUESTION_IN_UTF8 = TYRE_QUESTION.decode("latin-1").encode()
GO_ON_QUESTION = TEXTS["go_on_question"]
EXIT_PROMPT = TEXTS["exit_prompt"]
WRITE_FAILURE = TEXTS["write_failure"]
# The listing and the table of 14/65, layout "i", tyre "0", up to the question after them.
_OUTPUT = transcript_output("pass_layout_i_typed_ahead")
PASS_14_65_I_0 = _OUTPUT[_OUTPUT.index(TEXTS["drive_echo"]):_OUTPUT.index(GO_ON_QUESTION)]


def environment_with_locale(name, locale_path=None):
    """This process's environment with `name` as every category of the locale."""
    env = {key: value for key, value in os.environ.items()
           if not key.startswith("LC_") and key not in ("LANG", "LANGUAGE", "LOCPATH")}
    env["LC_ALL"] = name
    if locale_path:
        env["LOCPATH"] = locale_path
    return env


class Terminal:
    """The program on the slave side of a pseudo-terminal; the test types on the master side. Its
    locale is the C locale unless `env` says otherwise."""

    def __init__(self, env=None, stdin=None, stdout=None):
        """`stdin` and `stdout`, descriptors, stand for the terminal where they are given."""
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            try:
                for descriptor, standard in ((stdin, 0), (stdout, 1)):
                    if descriptor is not None:
                        os.dup2(descriptor, standard)
                os.execve(PROGRAM, [PROGRAM], env or environment_with_locale("C"))
            finally:
                os._exit(127)
        self.screen = b""

    def read_for(self, seconds):
        """Whatever the program writes within `seconds`."""
        deadline = time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0:
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                break
            try:
                chunk = os.read(self.master, 65536)
            except OSError:  # the program has ended and closed the terminal
                break
            if not chunk:
                break
            self.screen += chunk
        return self.screen

    def wait_for(self, text, seconds=10):
        deadline = time.monotonic() + seconds
        while text not in self.screen:
            if time.monotonic() > deadline:
                raise AssertionError(f"{text!r} did not appear; screen ends {self.screen[-300:]!r}")
            self.read_for(0.05)

    def type(self, text):
        self.screen = b""
        os.write(self.master, text)

    def exit_status(self, seconds=10):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.read_for(0.05)
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                return os.waitstatus_to_exitcode(status)
        os.kill(self.pid, signal.SIGKILL)
        raise AssertionError("the program did not end")

    def close(self):
        """Ends a program that a failed step left waiting, and the terminal."""
        try:
            if os.waitpid(self.pid, os.WNOHANG)[0] == 0:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
        except ChildProcessError:  # reaped already
            pass
        os.close(self.master)


class AtATerminal(unittest.TestCase):
    def test_a_rider_answers_the_questions(self):
        term = Terminal()
        term.wait_for(PINION_QUESTION)  # on screen before anything is typed
        term.type(b"\r")  # Enter alone: the question keeps waiting
        self.assertNotIn(BELL_QUESTION, term.read_for(0.5))
        term.type(b"14\r")
        term.wait_for(BELL_QUESTION)
        term.type(b"65\r")
        term.wait_for(GEARBOX_QUESTION)
        term.type(b"i\r")
        term.wait_for(TYRE_QUESTION_IN_UTF8)
        term.type(b"0\r")
        term.wait_for(GO_ON_QUESTION)
        # The terminal ends each line it shows in CR LF.
        self.assertIn(PASS_14_65_I_0, term.screen.replace(b"\r\n", b"\n"))
        term.type(b"n\r")
        term.wait_for(EXIT_PROMPT)
        term.type(b"\r")  # Enter alone does not end the final wait
        term.read_for(0.5)
        self.assertEqual(os.waitpid(term.pid, os.WNOHANG)[0], 0, "ended on Enter alone")
        term.type(b"q\r")
        self.assertEqual(term.exit_status(), 0)

    def test_the_end_of_file_key_ends_the_program_at_every_question(self):
        # A terminal hands the program Ctrl-D once, as a read of nothing, and the next read waits
        # again: a reader that read on after it would wait for ever.
        answers = ((b"14\r", BELL_QUESTION), (b"65\r", GEARBOX_QUESTION),
                   (b"i\r", TYRE_QUESTION_IN_UTF8), (b"0\r", GO_ON_QUESTION))
        for answered in range(len(answers) + 1):
            with self.subTest(after=b"".join(typed for typed, _ in answers[:answered])):
                term = Terminal()
                self.addCleanup(term.close)
                term.wait_for(PINION_QUESTION)
                for typed, question in answers[:answered]:
                    term.type(typed)
                    term.wait_for(question)
                term.type(b"\x04")  # Ctrl-D at the start of a line: the end of input
                term.wait_for(EXIT_PROMPT)
                self.assertEqual(term.exit_status(), 0)


class TheAGrave(unittest.TestCase):
    """The tyre question's a-grave, written as the terminal's locale reads it, and as the program's
    own byte 0xE0 to a pipe whatever the locale."""

    # Made by localedef where the system has no such locale: the Italian rider's own, and a
    # Turkish one, whose lower case of "I" is no ASCII letter.
    LATIN_1 = "it_IT.ISO-8859-1"
    TURKISH = "tr_TR.ISO-8859-9"
    MADE = {LATIN_1: ("it_IT", "ISO-8859-1"), TURKISH: ("tr_TR", "ISO-8859-9")}

    @classmethod
    def setUpClass(cls):
        cls.locales = tempfile.mkdtemp(prefix="tirvo-locales-")
        # The locales' sources and localedef come with Debian's package `locales`, which
        # tools/setup.sh installs; each locale goes into a folder of its own, found through
        # LOCPATH, so making it needs no root.
        cls.missing = {}
        for name, (source, charmap) in cls.MADE.items():
            if not shutil.which("localedef"):
                cls.missing[name] = "localedef is missing"
                continue
            made = subprocess.run(["localedef", "-i", source, "-f", charmap,
                                   os.path.join(cls.locales, name)],
                                  capture_output=True, text=True)
            if made.returncode:
                cls.missing[name] = f"localedef failed: {made.stderr.strip()}"

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.locales)

    def environment(self, name):
        if name not in self.MADE:
            return environment_with_locale(name)
        if name in self.missing:
            if os.environ.get("CI"):
                self.fail(f"no {name} locale: {self.missing[name]}")
            message = (f"SKIPPED: no {name} locale ({self.missing[name]}; "
                       "bash tools/setup.sh installs the package locales)")
            print(message, file=sys.stderr)
            self.skipTest(message)
        return environment_with_locale(name, self.locales)

    def assert_a_grave_as(self, written, encoding):
        self.assertIn(TYRE_QUESTION.decode("latin-1"), written.decode(encoding))
        # The session's only letter beyond ASCII, and no byte that is none in the encoding.
        self.assertEqual({c for c in written.decode(encoding) if ord(c) > 127}, {"\xe0"})

    def test_at_a_terminal_as_its_locale_reads_it_and_to_a_pipe_as_the_byte(self):
        # The locale, whether a terminal is there, and the encoding its bytes are read in.
        cases = (("C.UTF-8", True, "utf-8"), ("C", True, "utf-8"), ("POSIX", True, "utf-8"),
                 (self.LATIN_1, True, "latin-1"), (self.TURKISH, True, "iso-8859-9"),
                 ("C.UTF-8", False, "latin-1"))
        for name, at_a_terminal, encoding in cases:
            with self.subTest(locale=name, terminal=at_a_terminal):
                env = self.environment(name)
                if at_a_terminal:
                    term = Terminal(env)
                    self.addCleanup(term.close)
                    term.type(b"14 65 i 0 n q\r")
                    self.assertEqual(term.exit_status(), 0)
                    written = term.read_for(1)  # up to the end, which comes at once
                else:
                    written = subprocess.run([PROGRAM], input=b"14 65 i 0 n q\n", env=env,
                                             capture_output=True, timeout=10).stdout
                    # Every byte as the transcript, whose version line is a placeholder.
                    before, after = transcript_output("pass_layout_i_typed_ahead").split(
                        b"@TIRVO_VERSION@")
                    self.assertTrue(written.startswith(before) and written.endswith(after))
                self.assert_a_grave_as(written, encoding)

    def test_standard_output_decides_not_standard_input(self):
        env = self.environment("C.UTF-8")
        with self.subTest("answers from a file, the questions at a terminal"):
            with tempfile.TemporaryFile() as answers:
                answers.write(b"14 65 i 0 n q\n")
                answers.seek(0)
                term = Terminal(env, stdin=answers.fileno())
                self.addCleanup(term.close)
                self.assertEqual(term.exit_status(), 0)
            self.assert_a_grave_as(term.read_for(1), "utf-8")
        with self.subTest("answers typed at a terminal, the questions to a pipe"):
            reading, writing = os.pipe()
            term = Terminal(env, stdout=writing)
            os.close(writing)
            self.addCleanup(term.close)
            term.type(b"14 65 i 0 n q\r")
            with os.fdopen(reading, "rb") as pipe:
                written = pipe.read()  # up to the end, when the program closes the pipe
            self.assertEqual(term.exit_status(), 0)
            self.assert_a_grave_as(written, "latin-1")


class WhenTheOutputFails(unittest.TestCase):
    def test_one_failed_write_in_the_middle_of_a_run_gives_status_1_and_one_line(self):
        # strace makes the 40th write fail with EIO, as a disk error would, and lets the next
        # ones through: a line of the table is lost, so the run has failed.
        if not shutil.which("strace"):
            if os.environ.get("CI"):
                self.fail("strace is missing")
            message = "SKIPPED: a failed write in the middle of a run needs strace (tools/setup.sh)"
            print(message, file=sys.stderr)
            self.skipTest(message)
        # LeakSanitizer, in a sanitized build, cannot run under a tracer.
        env = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        done = subprocess.run(["strace", "-o", os.devnull, "-e", "inject=write:error=EIO:when=40",
                               PROGRAM], input=b"14 65 i 0 n q\n", capture_output=True, env=env,
                              timeout=30)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, WRITE_FAILURE)
        self.assertLess(len(done.stdout), len(transcript_output("pass_layout_i_typed_ahead")))

    def test_a_full_device_gives_status_1_and_one_line(self):
        with open("/dev/full", "wb") as full:
            done = subprocess.run([PROGRAM], input=b"14 65 4 0 n q\n", stdout=full,
                                  stderr=subprocess.PIPE, timeout=10)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, WRITE_FAILURE)

    def test_a_full_device_does_not_wait_for_the_terminal(self):
        # Nobody can see the questions, so nothing typed is waited for.
        pid, master = pty.fork()
        if pid == 0:
            try:
                full = os.open("/dev/full", os.O_WRONLY)
                os.dup2(full, 1)
                os.execv(PROGRAM, [PROGRAM])
            finally:
                os._exit(127)
        deadline = time.monotonic() + 10
        while not (done := os.waitpid(pid, os.WNOHANG))[0]:
            if time.monotonic() > deadline:
                os.kill(pid, signal.SIGKILL)
                self.fail("the program waited for input")
            time.sleep(0.05)
        os.close(master)
        self.assertEqual(os.waitstatus_to_exitcode(done[1]), 1)

    def test_a_reader_closing_the_pipe_does_not_make_it_hang(self):
        program = subprocess.Popen([PROGRAM], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        program.stdout.read(100)
        program.stdout.close()
        try:
            for _ in range(1000):
                program.stdin.write(b"14 65 i 0 s\n")
                program.stdin.flush()
        except BrokenPipeError:
            pass
        try:
            program.stdin.close()
        except BrokenPipeError:
            pass
        self.assertEqual(program.wait(timeout=10), 1)
        self.assertEqual(program.stderr.read(), WRITE_FAILURE)


class WhenTheInputCannotBeRead(unittest.TestCase):
    def test_an_unreadable_input_counts_as_its_end(self):
        for name, stdin in (("a directory", os.open("/", os.O_RDONLY)),
                            ("a write-only descriptor", os.open("/dev/null", os.O_WRONLY))):
            with self.subTest(name):
                done = subprocess.run([PROGRAM], stdin=stdin, capture_output=True, timeout=10)
                os.close(stdin)
                self.assertEqual(done.returncode, 0)
                self.assertTrue(done.stdout.endswith(b"\n\n" + EXIT_PROMPT + b"\n"))
                self.assertEqual(done.stderr, b"")


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
