# The image decoders linked into nimbrel_core: one maintained Debian library per format where one
# exists (stb_image serves TGA, BMP, HDR and binary PNM; qoi.h is header-only).
pkg_check_modules(IMAGE_LIBS REQUIRED IMPORTED_TARGET libjpeg libgif libwebp libwebpdemux libtiff-4 OpenEXR stb)
target_link_libraries(nimbrel_core PUBLIC PkgConfig::IMAGE_LIBS)
