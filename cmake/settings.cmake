# Build settings come from one file; the generated header is the only way code sees them.
file(READ ${CMAKE_SOURCE_DIR}/config/settings.json NIMBREL_SETTINGS_JSON)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/config/settings.json)
foreach(pair
    "APP_IDENTIFIER;appIdentifier" "PRODUCT_NAME;productName" "VERSION;version"
    "SEAL_MAGIC;sealMagic" "SEAL_KEY_CONTEXT;sealKeyContext" "SEAL_KEY_MATERIAL_HEX;sealKeyMaterialHex"
    "AUTHOR_KEY_CONTEXT;authorKeyContext" "FIRMWARE_PUBLIC_KEY_HEX;firmwarePublicKeyHex"
    "FIRMWARE_BLOCK_MAGIC;firmwareBlockMagic" "FIRMWARE_BLOCK_OFFSET;firmwareBlockOffset"
    "FIRMWARE_SIGNATURE_OFFSET;firmwareSignatureOffset" "FIRMWARE_ZERO_RUN_LENGTH;firmwareZeroRunLength"
    "UPDATE_FEED_URL;updateFeedUrl" "ABOUT_WEBSITE_URL;aboutWebsiteUrl" "ABOUT_CONTACT_EMAIL;aboutContactEmail"
    "ABOUT_SUPPORT_URL;aboutSupportUrl")
  list(GET pair 0 var)
  list(GET pair 1 key)
  string(JSON value GET "${NIMBREL_SETTINGS_JSON}" ${key})
  set(NIMBREL_${var} "${value}")
endforeach()
# Test builds verify firmware images against the test key, whose seed lives with the tests, so
# they can sign images of their own; a release build keeps the release key.
if(NIMBREL_TEST_BUILD)
  set(test_key_file ${CMAKE_SOURCE_DIR}/tests/firmware/data/test-key.json)
  file(READ ${test_key_file} test_key_json)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${test_key_file})
  string(JSON NIMBREL_FIRMWARE_PUBLIC_KEY_HEX GET "${test_key_json}" publicKeyHex)
endif()
set(NIMBREL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/config/build_settings.h.in ${NIMBREL_GENERATED_DIR}/build_settings.h @ONLY)
