// Reads a fixture file of the source tree: every unit test runs with ZV_SOURCE_DIR set to it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

// The bytes of tests/<relative>; an empty string and a test failure when it cannot be read.
inline std::string ReadFixture(const std::string& relative) {
  const char* top = std::getenv("ZV_SOURCE_DIR");
  const std::string path = std::string(top ? top : ".") + "/tests/" + relative;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read the fixture " << path;
    return {};
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
