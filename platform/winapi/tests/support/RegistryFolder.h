// A folder of the test's own that holds the registry file COM_REGISTRY names, removed after
// the test.
#pragma once

#include <winapi/winapi.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>

class RegistryFolder : public testing::Test {
public:  // the cases of a table set up through it
    // The folder is named PREFIX, the process and a serial number; the file FILE_NAME in it.
    RegistryFolder(std::string prefix, std::string fileName)
        : prefix_(std::move(prefix)), fileName_(std::move(fileName)) {}

    void SetUp() override {
        static int serial = 0;
        dir_ = testing::TempDir() + prefix_ + std::to_string(getpid()) + "_" + std::to_string(++serial);
        mkdir(dir_.c_str(), 0777);
        chmod(dir_.c_str(), 0777);  // other users may write here unless a case says otherwise
        usePath(dir_ + "/" + fileName_);
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    // A new folder for the next case of a table.
    void fresh() {
        TearDown();
        SetUp();
    }
    void usePath(const std::string& path) {
        path_ = path;
        setenv("COM_REGISTRY", path_.c_str(), 1);
        winapi_ReloadSettings();
    }

    std::string dir_, path_;

private:
    std::string prefix_, fileName_;
};
