#pragma once
#include "support/temp_folder.h"

using test_support::TempFolder;
using test_support::write_file;
