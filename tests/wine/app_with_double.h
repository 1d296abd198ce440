// The fixture most Wine suites start from: an application folder with the
// launcher as run.exe, and a runtime whose bin\client\jvm.dll is the JVM
// double, which reads its script from java\world.txt.
#pragma once

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "wine_support.h"

class AppWithDouble : public ::testing::Test {
protected:
    void SetUp() override {
        runtime = java.Path() + "\\jre";
        ASSERT_TRUE(InstallFakeJvm(runtime)) << FakeJvm();
        ASSERT_TRUE(CopyProgram(KindlingExe(), app / "run.exe"));
        SetEnvironmentVariableA("KINDLING_FAKEJVM_SCRIPT", (java / "world.txt").c_str());
    }
    void TearDown() override { SetEnvironmentVariableA("KINDLING_FAKEJVM_SCRIPT", nullptr); }

    TempFolder app, java;
    std::string runtime;
};
