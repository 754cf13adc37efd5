// A fresh row store in collecting mode for each test, with the settings put back afterwards.
#pragma once
#include <gtest/gtest.h>

#include "cmdline/settings.h"
#include "output/listing_rows.h"

class RowStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_settings;
    release_listing_rows();
    set_output_suppressed(false);
    set_direct_mode(false);
    g_settings.time_fields = time_fields_;
  }
  void TearDown() override {
    release_listing_rows();
    set_direct_mode(false);
    g_settings = saved_;
  }

  Settings saved_;
  char time_fields_[4] = "W";
};
