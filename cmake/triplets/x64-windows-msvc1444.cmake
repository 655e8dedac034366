# vcpkg's x64-windows, built with the MSVC toolset the program is built with
# (the workflow's MSVC_TOOLSET): objects of a newer toolset must not reach the
# older linker.
set(VCPKG_TARGET_ARCHITECTURE x64)
set(VCPKG_CRT_LINKAGE dynamic)
set(VCPKG_LIBRARY_LINKAGE dynamic)
set(VCPKG_PLATFORM_TOOLSET v143)
set(VCPKG_PLATFORM_TOOLSET_VERSION 14.44)
