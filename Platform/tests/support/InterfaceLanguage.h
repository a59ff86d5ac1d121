#pragma once
// Tests in another interface language. The catalogue picks its language once per process, so such
// a case is a disabled test run by this test program again in a child process under
// VOSSA_LANGUAGE. Header only: for Qt test programs (it uses QProcess).

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <string>

namespace vossa::testsupport {

// Runs the disabled tests that `filter` names ("MainMenuInGerman.*") in a child process of this
// program under VOSSA_LANGUAGE=`language`; a success when exactly `count` tests ran and passed,
// otherwise a failure carrying the child's output.
inline ::testing::AssertionResult passInLanguage(const std::string& language, const std::string& filter,
                                                 int count = 1) {
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("VOSSA_LANGUAGE", QString::fromStdString(language));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests", QString::fromStdString("--gtest_filter=" + filter)});
  if (!child.waitForFinished(120'000)) return ::testing::AssertionFailure() << "the child did not end in 120 s";
  const std::string output = child.readAll().toStdString();
  const std::string passed = "[  PASSED  ] " + std::to_string(count) + (count == 1 ? " test." : " tests.");
  if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 ||
      output.find(passed) == std::string::npos)
    return ::testing::AssertionFailure() << output;
  return ::testing::AssertionSuccess();
}

}  // namespace vossa::testsupport
