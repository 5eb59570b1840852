/*
 * Checks that CCommandLineInfo::Parse turns an argument list into a shell command with its file,
 * printer and PDF path, or else into an error text that holds the usage line.
 */
#include <gtest/gtest.h>

#include "app/CCommandLineInfo.h"

TEST(CCommandLineInfo, ShellCommands) {
    using C = CCommandLineInfo;
    // A value may follow its option as the next argument or after "=", and the file may stand
    // before or after "--print". Printer and PDF output share FilePrintTo, so only the filled
    // field tells them apart.
    const struct {
        std::vector<std::string> arguments;
        C::ShellCommand command;
        const char* file;
        const char* printer;
        const char* pdf;
    } cases[] = {
        {{}, C::FileNew, "", "", ""},
        {{"a.rcg"}, C::FileOpen, "a.rcg", "", ""},
        {{"-p", "a.rcg"}, C::FilePrint, "a.rcg", "", ""},
        {{"a.rcg", "--print"}, C::FilePrint, "a.rcg", "", ""},
        {{"--pt", "office", "a.rcg"}, C::FilePrintTo, "a.rcg", "office", ""},
        {{"--print-to=office", "a.rcg"}, C::FilePrintTo, "a.rcg", "office", ""},
        {{"--print-to-pdf", "out.pdf", "a.rcg"}, C::FilePrintTo, "a.rcg", "", "out.pdf"},
        {{"--print-to-pdf=out.pdf", "a.rcg"}, C::FilePrintTo, "a.rcg", "", "out.pdf"},
    };
    for (const auto& c : cases) {
        const C info = C::Parse(c.arguments);
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(info.m_strError, "");
        EXPECT_EQ(info.m_nShellCommand, c.command);
        EXPECT_EQ(info.m_strFileName, c.file);
        EXPECT_EQ(info.m_strPrinterName, c.printer);
        EXPECT_EQ(info.m_strPdfFile, c.pdf);
    }
}

TEST(CCommandLineInfo, CommandLinesThatCannotBeProcessed) {
    // In {"--pt", "office"} the printer takes "office", which leaves no file to print. "-p=1"
    // fails because that option takes no value.
    const std::vector<std::string> bad[] = {
        {"-p"}, {"--pt", "office"}, {"--pt"}, {"--print-to-pdf=", "a.rcg"}, {"-x", "a.rcg"}, {"a.rcg", "b.rcg"}, {"-p=1", "a.rcg"},
    };
    for (const auto& arguments : bad) {
        const CCommandLineInfo info = CCommandLineInfo::Parse(arguments);
        EXPECT_NE(info.m_strError.find("usage: tavrinox"), std::string::npos) << testing::PrintToString(arguments);
    }
}
