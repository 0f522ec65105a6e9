// SPDX-License-Identifier: MIT
// The version resources of the Windows programs, read back with the calls behind
// Explorer's Properties: the fixed version numbers, and the strings of the language and
// code page that the resource names first. The programs sit beside this test program.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The folder of this test program, with its trailing backslash.
std::wstring own_folder() {
  std::wstring path(MAX_PATH, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

// The version resource of `file`, empty when it has none or cannot be read.
std::vector<unsigned char> version_info(const std::wstring& file) {
  DWORD unused = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &unused);
  std::vector<unsigned char> info(size);
  if (size == 0 || !GetFileVersionInfoW(file.c_str(), 0, size, info.data())) info.clear();
  return info;
}

// The string at `path` (\StringFileInfo\LLLLCCCC\Name) of `info`; "(none)" when absent.
std::wstring string_value(const std::vector<unsigned char>& info, const std::wstring& path) {
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || value == nullptr) {
    return L"(none)";
  }
  // The length counts the terminating zero.
  const auto* text = static_cast<const wchar_t*>(value);
  return std::wstring(text, length > 0 ? length - 1 : 0);
}

// The wide form of an ASCII text.
std::wstring widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Checks the version resource of `program` against the project's version, the product
// name, `description` and the licence.
void check_version_resource(const std::wstring& program, const std::string& description) {
  const std::vector<unsigned char> info = version_info(own_folder() + program);
  ASSERT_FALSE(info.empty()) << "no version resource, error " << GetLastError();

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixed_size = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_size));
  ASSERT_GE(fixed_size, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, DWORD{(KAV_VERSION_MAJOR << 16) | KAV_VERSION_MINOR});
  EXPECT_EQ(fixed->dwFileVersionLS, DWORD{KAV_VERSION_PATCH << 16});
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
  EXPECT_EQ(fixed->dwFileType, DWORD{VFT_APP});

  // The strings are looked up under the first language and code page that the resource
  // names, as Windows does.
  struct Translation {
    WORD language;
    WORD code_page;
  };
  Translation* translation = nullptr;
  UINT translation_size = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &translation_size));
  ASSERT_GE(translation_size, sizeof(Translation));
  wchar_t block[32];
  swprintf(block, sizeof block / sizeof block[0], L"\\StringFileInfo\\%04X%04X\\",
           translation->language, translation->code_page);
  const auto value = [&](const wchar_t* name) { return string_value(info, block + std::wstring(name)); };

  EXPECT_EQ(value(L"ProductName"), widen(KAV_PRODUCT));
  EXPECT_EQ(value(L"FileDescription"), widen(description));
  EXPECT_EQ(value(L"FileVersion"), widen(KAV_VERSION));
  EXPECT_EQ(value(L"ProductVersion"), widen(KAV_VERSION));
  EXPECT_EQ(value(L"OriginalFilename"), program);
  const std::wstring copyright = value(L"LegalCopyright");
  for (const wchar_t* part : {L"the kavtools authors", L"MIT License"}) {
    EXPECT_NE(copyright.find(part), std::wstring::npos) << testing::PrintToString(copyright);
  }
}

TEST(VersionResourceTest, ProgramsTellProductDescriptionVersionAndLicence) {
  const struct {
    const wchar_t* program;
    const char* description;
  } cases[] = {
      {L"Kavrile7.exe", KAVRILE7_DESCRIPTION},
      {L"Kavzuno7.exe", KAVZUNO7_DESCRIPTION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.program)));
    check_version_resource(c.program, c.description);
  }
}

}  // namespace
