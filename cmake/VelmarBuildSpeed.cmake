# Linking: the tree links some fifty test programs against large static libraries with debug
# information; mold (or else gold) does that several times faster than the default ld.bfd.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=mold VELMAR_HAVE_MOLD)
if(VELMAR_HAVE_MOLD)
  add_link_options(-fuse-ld=mold)
else()
  check_linker_flag(CXX -fuse-ld=gold VELMAR_HAVE_GOLD)
  if(VELMAR_HAVE_GOLD)
    add_link_options(-fuse-ld=gold)
  endif()
endif()
