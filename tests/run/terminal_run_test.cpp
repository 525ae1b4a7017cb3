// The built program under a pseudo-terminal: the report, the keys, the
// failure report and the streams, as a user at a terminal meets them.
#include "run/terminal_run.h"

namespace imglook {
namespace {

TEST_F(TerminalRun, ReportKeyAndNormalEnd) {
    PtySession s(Options({"card.pcx"}));
    ASSERT_TRUE(s.WaitFor(kReportPrompt)) << s.Screen();
    EXPECT_NE(s.Screen().find("\x1b[H\x1b[2JFile: CARD.PCX\r\nManufacturer code:          A\r\n"),
              std::string::npos);
    EXPECT_FALSE(test::SameSettings(s.Settings(), s.InitialSettings())) << "raw while running";
    s.Send("#");
    ASSERT_TRUE(s.WaitFor("\x1b[?1049h")) << "the key was read: the graphics screen";
    EXPECT_TRUE(s.Running()) << "the picture waits for its own key";
    s.Send("#");
    EXPECT_EQ(ExitCode(s.Wait()), 0);
    EXPECT_EQ(s.Screen().find('#'), std::string::npos) << "the keys are not echoed";
    ExpectTerminalAsFound(s);
}

TEST_F(TerminalRun, CtrlCIsAnOrdinaryKey) {
    PtySession s(Options({"card.pcx"}));
    ASSERT_TRUE(s.WaitFor(kReportPrompt));
    // An ignored signal is dropped as it is sent; one that ends the process
    // would end it before it reads the key sent after it.
    s.Signal(SIGINT);
    s.Send("\x03");
    ASSERT_TRUE(s.WaitFor("\x1b[?1049h")) << "SIGINT does not interrupt; Ctrl-C is the key";
    s.Signal(SIGINT);
    s.Send("\x03");
    EXPECT_EQ(ExitCode(s.Wait()), 0);
    ExpectTerminalAsFound(s);
}

TEST_F(TerminalRun, TypeAheadEndsTheWait) {
    PtySession s(Options({"card.pcx"}));
    s.Send("xy");  // typed before the report: ends both waits
    EXPECT_EQ(ExitCode(s.Wait()), 0) << s.Screen();
    EXPECT_NE(s.Screen().find(kReportPrompt), std::string::npos);
    ExpectTerminalAsFound(s);
}

TEST_F(TerminalRun, FailurePromptWaitsForAFreshKey) {
    PtyOptions o = Options({"missing.pcx"});
    o.jobControl = true;
    PtySession s(o);
    ASSERT_TRUE(s.WaitFor(kFailurePrompt)) << s.Screen();
    s.Send("early");  // typed during the pause: discarded
    ASSERT_TRUE(s.WaitTypeAheadTaken()) << "taken from the terminal after the pause";
    // Stopped and continued, the prompt is drawn again by its key wait, which
    // a key taken from the pause would have ended.
    s.Signal(SIGTSTP);
    ASSERT_TRUE(s.WaitStopped());
    const size_t stopped = s.Screen().size();
    s.Foreground();
    ASSERT_TRUE(s.WaitFor(kFailurePrompt, 5000, stopped)) << "the prompt still waits";
    EXPECT_NE(s.Screen().find("\r\nFile not found in module IMGLOOK  at address 1A2F:0031\r\n\r\n" +
                              std::string(kFailurePrompt)),
              std::string::npos)
        << s.Screen();
    EXPECT_EQ(s.Screen().find("imglook:"), std::string::npos)
        << "standard error is the terminal: its line waits for the end";
    s.Send("k");
    EXPECT_EQ(ExitCode(s.Wait()), 1);
    const std::string screen = s.Screen();
    const std::string line = "imglook: File not found: missing.pcx (No such file or directory)";
    EXPECT_TRUE(screen.ends_with("\r\n" + line + "\r\n")) << "after the key, the terminal restored";
    EXPECT_GT(screen.rfind(line), screen.rfind(kFailurePrompt));
    ExpectTerminalAsFound(s);
}

TEST_F(TerminalRun, NoFailurePromptWhenOutputIsRedirected) {
    PtyOptions o = Options({"missing.pcx"});
    o.stdoutToPipe = true;
    PtySession s(o);
    EXPECT_EQ(ExitCode(s.Wait()), 1);
    EXPECT_EQ(s.PipedOutput(), "\r\nFile not found in module IMGLOOK  at address 1A2F:0031\r\n");
    EXPECT_EQ(s.Screen().find(kFailurePrompt), std::string::npos);
    ExpectTerminalAsFound(s);
}

TEST_F(TerminalRun, ErrorLinesForScripts) {
    // Standard error is a file: each failure adds its one line there, with the
    // name as given and the system's reason; a normal end adds nothing.
    std::filesystem::create_directory(dir_.Join("sub"));
    std::filesystem::create_symlink("loop.pcx", dir_.Join("loop.pcx"));
    dir_.Write("FAILREAD.PCX", TestCardFile(350));
    dir_.Write("keys", std::string("kk"));
    const std::string longName(300, 'n');
    struct Case {
        std::vector<std::string> args;
        std::string line;  // all that standard error receives
        const char* locale = nullptr;
        int status = 1;  // when there is a line
    };
    const Case cases[] = {
        {{"nosuch.pcx"}, "imglook: File not found: nosuch.pcx (No such file or directory)\n"},
        {{"nodir/x.pcx"}, "imglook: Path not found: nodir/x.pcx (No such file or directory)\n"},
        {{"card.pcx/x"}, "imglook: Path not found: card.pcx/x (Not a directory)\n"},
        {{"sub"}, "imglook: Path/File access error: sub (Is a directory)\n"},
        {{"loop.pcx"},
         "imglook: Path/File access error: loop.pcx (Too many levels of symbolic links)\n"},
        {{longName}, "imglook: Bad file name: " + longName + " (File name too long)\n"},
        {{"a  b.pcx", "c"}, "imglook: File not found: a  b.pcx c (No such file or directory)\n"},
        {{"pic[1].pcx"}, "imglook: Bad file name: pic[1].pcx\n"},
        {{"C:X.PCX"}, "imglook: Device unavailable: C:X.PCX\n"},
        {{}, "imglook: Bad file name or number\n"},
        {{"a\x1b[2Jb\r.pcx"}, "imglook: Bad file name: a?[2Jb?.pcx\n"},
        // What the user's terminal would take as a C1 control is masked too.
        {{"AB\x9b"
          "2JCD.pcx"},
         "imglook: Bad file name: AB?2JCD.pcx\n",
         "C"},
        {{"AB\xc2\x9b"
          "2J\xe9.pcx"},
         "imglook: Bad file name: AB?2J\xe9.pcx\n",
         "C.UTF-8"},
        {{"caf\xc3\xa9.pcx"},
         "imglook: File not found: caf\xc3\xa9.pcx (No such file or directory)\n",
         "C.UTF-8"},
        // So is a bidirectional control: x<RLO>gnp.pcx would read as xxcp.png.
        {{"x\xe2\x80\xaegnp.pcx"}, "imglook: Bad file name: x?gnp.pcx\n", "C.UTF-8"},
        {{"\xe2\x81\xa7x.pcx\xe2\x81\xa9"}, "imglook: Bad file name: ?x.pcx?\n", "C.UTF-8"},
        // A byte that is no UTF-8 is no control either: the terminal shows a
        // replacement character.
        {{"caf\xe9.pcx"},
         "imglook: File not found: caf\xe9.pcx (No such file or directory)\n",
         "C.UTF-8"},
        {{"failread.pcx"}, "imglook: Device I/O error: failread.pcx (Input/output error)\n"},
        // Error numbers of an open that no real file here gives, from the
        // preloaded table of names.
        {{"EACCES.PCX"}, "imglook: Path/File access error: EACCES.PCX (Permission denied)\n"},
        {{"EMFILE.PCX"}, "imglook: Too many files: EMFILE.PCX (Too many open files)\n"},
        {{"ENXIO.PCX"}, "imglook: Device unavailable: ENXIO.PCX (No such device or address)\n"},
        {{"ETXTBSY.PCX"}, "imglook: Permission denied: ETXTBSY.PCX (Text file busy)\n"},
        {{"card.pcx"}, ""},
        {{"notpcx.pcx"}, "imglook: This is not a PCX file: notpcx.pcx\n", nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "no name" : c.args[0].substr(0, 20));
        PtyOptions o = Options(c.args);
        o.stdoutToPipe = true;
        o.stdinFile = dir_.Join("keys");
        o.stderrFile = dir_.Join("err.txt");
        o.extraEnv = {"LD_PRELOAD=" FAILING_READ_LIBRARY ":" FAILING_OPEN_LIBRARY,
                      "ASAN_OPTIONS=verify_asan_link_order=0"};
        if (c.locale != nullptr) o.extraEnv.push_back(std::string("LC_ALL=") + c.locale);
        PtySession s(o);
        EXPECT_EQ(ExitCode(s.Wait()), c.line.empty() ? 0 : c.status);
        EXPECT_EQ(test::ReadText(dir_.Join("err.txt")), c.line);
        if (!c.line.empty() && c.status == 1) {
            const std::string text = c.line.substr(9, c.line.find_first_of(":\n", 9) - 9);
            EXPECT_NE(s.PipedOutput().find("\r\n" + text + " in module IMGLOOK  at address"),
                      std::string::npos)
                << "the report itself is unchanged: " << s.PipedOutput();
        }
    }
}

TEST_F(TerminalRun, LinesForAStandardErrorAtTheTerminalComeAfterTheRun) {
    // Standard error is the terminal: a line written at the start would be
    // cleared away with the screen, one written while the picture is shown
    // would stand under it on the alternate screen; both come after the end's
    // clear.
    struct Case {
        const char* what;
        std::vector<std::string> env;
        int exitCode;
        std::string tail;
    };
    for (const Case& c : {
             Case{"warnings about the settings",
                  {"IMGLOOK_DISPLAY=symbol", "IMGLOOK_MODE=fitt"},
                  0,
                  "imglook: IMGLOOK_DISPLAY: unknown form, using auto\r\n"
                  "imglook: IMGLOOK_MODE: unknown mode, using header\r\n"},
             Case{"a snapshot that cannot be written",
                  {"IMGLOOK_SNAPSHOT=no/such/snap.png"},
                  4,
                  "imglook: cannot write snapshot no/such/snap.png: No such file or "
                  "directory\r\n"},
         }) {
        SCOPED_TRACE(c.what);
        PtyOptions o = Options({"card.pcx"});
        o.extraEnv = c.env;
        PtySession s(o);
        ASSERT_TRUE(s.WaitFor(kReportPrompt)) << s.Screen();
        s.Send("k");
        s.Send("k");
        EXPECT_EQ(ExitCode(s.Wait()), c.exitCode);
        const std::string screen = s.Screen();
        EXPECT_TRUE(screen.ends_with("\x1b[H\x1b[2J" + c.tail))
            << screen.substr(screen.size() - std::min<size_t>(screen.size(), 200));
        ExpectTerminalAsFound(s);
    }
}

TEST_F(TerminalRun, RedirectedOutputStillShowsTheScreen) {
    PtyOptions o = Options({"card.pcx"});
    o.stdoutToPipe = true;
    PtySession s(o);
    ASSERT_TRUE(s.WaitFor(kReportPrompt));
    s.Send("kk");
    EXPECT_EQ(ExitCode(s.Wait()), 0);
    const std::string piped = s.PipedOutput();
    EXPECT_TRUE(piped.starts_with("File: CARD.PCX\r\n")) << piped;
    EXPECT_TRUE(piped.ends_with(std::string(kReportPrompt) + "\r\n"));
    EXPECT_EQ(piped.find('\x1b'), std::string::npos) << "the clear is for the screen only";
}

TEST_F(TerminalRun, BothStreamsRedirectedLeaveTheTerminalAlone) {
    // A script at a terminal: `imglook F.PCX </dev/null | grep Reso`, or keys
    // from a file. The run is headless and draws nothing on that terminal:
    // all it gets is the line on standard error, where the run has one.
    dir_.Write("keys", std::string("ab"));
    struct Case {
        const char* what;
        const char* name;
        bool keysFromFile;   // else /dev/null
        std::string output;  // how standard output begins
        int status;
        std::string line = "";  // standard error's, with the snapshot's name for NAME
    };
    const Case cases[] = {
        {"report, input at its end", "card.pcx", false, "File: CARD.PCX\r\n", 4,
         "imglook: cannot write snapshot NAME: the run ended before the picture\r\n"},
        {"report and picture", "card.pcx", true, "File: CARD.PCX\r\n", 0},
        {"not a PCX file", "notpcx.pcx", true, "This is not a PCX file!\r\n", 2},
        {"failure", "missing.pcx", true, "\r\nFile not found in module IMGLOOK ", 1,
         "imglook: File not found: missing.pcx (No such file or directory)\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string snapshot = dir_.Join("snap.png");
        std::filesystem::remove(snapshot);
        PtyOptions o = Options({c.name});
        o.stdoutToPipe = true;
        if (c.keysFromFile)
            o.stdinFile = dir_.Join("keys");
        else
            o.stdinFromNull = true;
        o.extraEnv = {"IMGLOOK_SNAPSHOT=" + snapshot};
        PtySession s(o);
        EXPECT_EQ(ExitCode(s.Wait()), c.status);
        std::string line = c.line;
        if (const size_t name = line.find("NAME"); name != std::string::npos) {
            line.replace(name, 4, snapshot);
        }
        EXPECT_EQ(s.Screen(), line) << "nothing else reaches the terminal";
        EXPECT_TRUE(s.PipedOutput().starts_with(c.output)) << s.PipedOutput();
        EXPECT_EQ(std::filesystem::exists(snapshot), std::string(c.what) == "report and picture")
            << "the picture is made in memory all the same";
        ExpectTerminalAsFound(s);
    }
}

TEST_F(TerminalRun, OneKeyEndsOneWait) {
    struct Case {
        const char* what;
        std::vector<std::string> parts;  // sent with a pause between them
        int pauseMs = 0;
    };
    const Case cases[] = {
        {"a cursor key", {"\x1b[A"}},
        {"a function key", {"\x1b[24~"}},
        {"a character in UTF-8", {"\xc3\xa9"}},
        {"an emoji", {"\xf0\x9f\x98\x80"}},
        // Over a slow link the parts of a sequence may come tens of ms apart.
        {"a cursor key in two parts", {"\x1b", "[A"}, 50},
        {"a function key in three parts", {"\x1b[", "2", "4~"}, 50},
        // Nothing follows it within the gap a sequence may take: Esc itself.
        {"a lone Esc", {"\x1b"}},
        // Alt with a key: ESC and a whole character or a whole sequence.
        {"Alt+\xc3\xa9", {"\x1b\xc3\xa9"}},
        {"Alt+\xe2\x82\xac", {"\x1b\xe2\x82\xac"}},
        {"Alt+Up as rxvt sends it", {"\x1b\x1b[A"}},
        {"Alt+\xc3\xa9 in two parts", {"\x1b\xc3", "\xa9"}, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyOptions o = Options({"card.pcx"});
        o.extraEnv = {"IMGLOOK_DISPLAY=symbols", "COLORTERM=truecolor"};
        PtySession s(o);
        ASSERT_TRUE(s.WaitFor(kReportPrompt));
        for (size_t i = 0; i < c.parts.size(); ++i) {
            if (i > 0) Sleep(c.pauseMs);
            s.Send(c.parts[i]);
        }
        ASSERT_TRUE(s.WaitFor("\x1b[25;3H")) << "the picture, drawn as its key wait begins";
        // A redraw comes from a later poll of the same wait, after the rest of
        // the key would have ended it as keys.
        s.Resize(120, 40);
        s.Signal(SIGWINCH);
        EXPECT_TRUE(s.WaitFor("\x1b[40;1H")) << "one key, so the picture's wait goes on";
        s.Send("k");
        EXPECT_EQ(ExitCode(s.Wait()), 0);
        ExpectTerminalAsFound(s);
    }
}

// The context switches of a process so far: each time it slept or was put off.
long ContextSwitches(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    long total = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.find("ctxt_switches:") != std::string::npos) {
            total += std::stol(line.substr(line.find(':') + 1));
        }
    }
    return total;
}

TEST_F(TerminalRun, KeyWaitsSleepUntilSomethingHappens) {
    // Blocked until a key, a signal or a real deadline: not woken while
    // nothing happens, at the report, at the picture and at the failure
    // prompt alike (a periodic poll of 10 ms would wake it 30 times here).
    struct Case {
        const char* what;
        const char* file;
        std::vector<std::string> waits;  // what each wait is known by
    };
    const Case cases[] = {
        {"the report and the picture", "card.pcx", {kReportPrompt, kPictureEnd80x25}},
        {"the failure prompt", "missing.pcx", {kFailurePrompt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtySession s(Symbols({c.file}));
        for (const std::string& wait : c.waits) {
            SCOPED_TRACE(wait);
            ASSERT_TRUE(s.WaitFor(wait)) << s.Screen();
            s.ReadFor(300);  // the wait under way, the prompt's pause over
            const long before = ContextSwitches(s.pid());
            s.ReadFor(300);
            EXPECT_LE(ContextSwitches(s.pid()) - before, 1) << "woken while nothing happened";
            s.Send("k");
        }
        EXPECT_NE(s.Wait(), -1);
    }
}

TEST_F(TerminalRun, FileGoneBeforeTheDisplay) {
    PtySession s(Options({"card.pcx"}));
    ASSERT_TRUE(s.WaitFor(kReportPrompt));
    ASSERT_EQ(unlink(dir_.Join("card.pcx").c_str()), 0);
    s.Send("k");
    ASSERT_TRUE(s.WaitFor(kFailurePrompt)) << s.Screen();
    EXPECT_NE(s.Screen().find("File not found in module IMGLOOK  at address 1B4E:0029"),
              std::string::npos);
    s.Send("x");  // typed during the pause, discarded at its end
    ASSERT_TRUE(s.WaitTypeAheadTaken()) << "the pause over";
    s.Send("k");
    EXPECT_EQ(ExitCode(s.Wait()), 1);
    ExpectTerminalAsFound(s);
}

TEST_F(TerminalRun, FileChangedBeforeTheDisplay) {
    // The display keeps the header of the report and reads whatever data the
    // file then holds.
    struct Case {
        const char* what;
        bool truncate;
    };
    for (const Case& c : {Case{"truncated", true}, Case{"replaced by a 640x350 card", false}}) {
        SCOPED_TRACE(c.what);
        dir_.Write("card.pcx", TestCardFile(480));
        PtyOptions o = Options({"card.pcx"});
        o.extraEnv = {"IMGLOOK_DISPLAY=none", "IMGLOOK_SNAPSHOT=" + dir_.Join("snap.png")};
        PtySession s(o);
        ASSERT_TRUE(s.WaitFor(kReportPrompt));
        if (c.truncate)
            ASSERT_EQ(truncate(dir_.Join("card.pcx").c_str(), 0), 0);
        else
            dir_.Write("card.pcx", TestCardFile(350));
        s.Send("k");
        ASSERT_TRUE(WaitForFile(dir_.Join("snap.png")));
        Sleep(100);
        s.Send("k");
        EXPECT_EQ(ExitCode(s.Wait()), 0);
        const test::RgbImage snap = test::ReadPng(dir_.Join("snap.png"));
        ASSERT_EQ(snap.height, 480) << "the old header's mode";
        const IndexedPicture card350 = TestCard(350);
        const auto map = StandardColorMap();
        bool same = true;
        for (int y = 0; y < 480 && same; ++y) {
            for (int x = 0; x < 640 && same; ++x) {
                const bool fromCard = !c.truncate && y < 350;
                const uint8_t index =
                    fromCard ? card350.pixels[static_cast<size_t>(y * 640 + x)] : 0;
                for (int k = 0; k < 3; ++k) {
                    same = same && snap.rgb[static_cast<size_t>((y * 640 + x) * 3 + k)] ==
                                       map[index * 3 + static_cast<size_t>(k)];
                }
            }
        }
        EXPECT_TRUE(same);
        std::filesystem::remove(dir_.Join("snap.png"));
    }
}

}  // namespace
}  // namespace imglook
