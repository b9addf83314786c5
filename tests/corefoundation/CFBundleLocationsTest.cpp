/*
 * Tests bundle wrappers built from folder URLs against fixture bundles on disk. It covers the
 * paths a bundle reports, how Info.plist values come back as wrappers of their own class, and what
 * a bundle holding null gives. FolderURL and Sample build the URL and the sample bundle that most
 * tests start from. Platform call counters and the fixture's Hide and Lookups separate a short cut
 * taken before the platform from a platform call that failed.
 */
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <typeindex>

#include "LayerTest.h"
#include "corefoundation/CoreFoundation.h"
#include "framework/core/Dictionary.h"
#include "framework/core/Exceptions.h"
#include "tests/corefoundation/PlatformCallCounts.h"

namespace {

using namespace CoreFoundation;
namespace fs = std::filesystem;

// Fixture root: LAYER_TEST_FIXTURES comes from the build, and every fixture these tests read lies
// below it.
const fs::path kBundles = fs::path(LAYER_TEST_FIXTURES) / "Bundles";

std::shared_ptr<CFURL> FolderURL(const fs::path& path) {
  return CFURL::CreateFromPOSIXPath(path.string(), true);
}

std::shared_ptr<CFBundle> Sample() {
  return CFBundle::NewCFBundleFromURL(FolderURL(kBundles / "Sample.bundle"));
}

class BundleLocations : public LayerTest {};

// The fixture has Info.plist, Resources and an executable, but no private frameworks.
TEST_F(BundleLocations, FolderBundleGivesItsLocationsAsURLs) {
  auto bundle = Sample();
  ASSERT_TRUE(bundle);
  ASSERT_FALSE(bundle->IsNULL());
  const fs::path folder = kBundles / "Sample.bundle";
  EXPECT_EQ(bundle->URL()->Path(true), fw::String(folder.string()));
  EXPECT_EQ(bundle->ExecutableFile()->Path(true),
            fw::String((folder / "Contents" / "MacOS" / "sample").string()));
  EXPECT_EQ(bundle->ResourcesDirectory()->Path(true),
            fw::String((folder / "Contents" / "Resources").string()));
  EXPECT_EQ(bundle->FrameworksDirectory(), nullptr);
  EXPECT_EQ(bundle->Identifier(), fw::String("org.talvenor.sample"));
}

TEST_F(BundleLocations, InformationValuesComeAsObjectsOfTheirClass) {
  auto bundle = Sample();
  EXPECT_TRUE(std::dynamic_pointer_cast<CFString>(bundle->InfoDictionaryValue("CFBundleName")));
  EXPECT_TRUE(std::dynamic_pointer_cast<CFNumber>(bundle->InfoDictionaryValue("Count")));
  EXPECT_EQ(bundle->InfoDictionaryValue("Enabled"), CFBoolean::GetTrue());
  EXPECT_TRUE(std::dynamic_pointer_cast<CFDate>(bundle->InfoDictionaryValue("Released")));
  EXPECT_TRUE(std::dynamic_pointer_cast<CFData>(bundle->InfoDictionaryValue("Blob")));
  auto languages = bundle->InfoDictionaryValue("Languages");
  // type_index compares exact dynamic types, so a subclass of CFArray would not pass here where
  // dynamic_pointer_cast would.
  EXPECT_EQ(std::type_index(typeid(*languages)), std::type_index(typeid(CFArray)));
  auto nested = bundle->InfoDictionaryValue("Nested");
  ASSERT_TRUE(nested);
  EXPECT_EQ(std::type_index(typeid(*nested)), std::type_index(typeid(CFDictionary)));
  // A missing key and an empty key both give nil rather than a wrapper holding null.
  EXPECT_EQ(bundle->InfoDictionaryValue("Missing"), nullptr);
  EXPECT_EQ(bundle->InfoDictionaryValue(""), nullptr);

  auto info = bundle->InfoDictionary();
  ASSERT_TRUE(info);
  // The fixture's Info.plist has ten top-level keys, and Nested counts as one.
  EXPECT_EQ(info->Count(), 10);
  auto converted = info->VariantValue().ObjectValue<fw::Dictionary>();
  ASSERT_TRUE(converted);
  // Converting the whole dictionary gives framework values: Count becomes the integer 3 and
  // Enabled a plain Boolean.
  EXPECT_EQ(std::as_const(*converted).Value("Count").IntegerValue(), 3);
  EXPECT_TRUE(std::as_const(*converted).Value("Enabled").BooleanValue());
}

TEST_F(BundleLocations, BundleHoldingNullGivesNil) {
  auto none = CFBundle::NewCFBundleFromURL(FolderURL(kBundles / "Plain"));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->IsNULL());
  EXPECT_EQ(none->URL(), nullptr);
  EXPECT_EQ(none->ExecutableFile(), nullptr);
  EXPECT_EQ(none->ResourcesDirectory(), nullptr);
  EXPECT_EQ(none->FrameworksDirectory(), nullptr);
  EXPECT_EQ(none->InfoDictionary(), nullptr);
  EXPECT_EQ(none->InfoDictionaryValue("CFBundleName"), nullptr);
  // Resource throws on a bundle holding null, and on the next line it also throws on empty names
  // for a real bundle.
  EXPECT_THROW(none->Resource("a", "b", "c"), fw::RuntimeException);
  EXPECT_THROW(Sample()->Resource("", "", ""), fw::RuntimeException);
}

TEST_F(BundleLocations, NilAndNullArguments) {
  // A nil URL gives nil. A URL holding null gives a bundle holding null from NewCFBundleFromURL,
  // but nil from the folder listing.
  EXPECT_EQ(CFBundle::NewCFBundleFromURL(nullptr), nullptr);
  EXPECT_EQ(CFBundle::NewCFBundlesFromFolder(nullptr), nullptr);
  auto holdingNull = CFURL::New(nullptr, false);
  auto bundle = CFBundle::NewCFBundleFromURL(holdingNull);
  ASSERT_TRUE(bundle);
  EXPECT_TRUE(bundle->IsNULL());
  EXPECT_EQ(CFBundle::NewCFBundlesFromFolder(holdingNull), nullptr);
}

// A URL holding null never reaches the platform, so a missing function is not even looked up.
TEST_F(BundleLocations, NullArgumentsLookNothingUp) {
  Hide({"CFBundleCreate", "CFBundleCreateBundlesFromDirectory"});
  auto holdingNull = CFURL::New(nullptr, false);
  std::shared_ptr<CFBundle> bundle;
  EXPECT_NO_THROW(bundle = CFBundle::NewCFBundleFromURL(holdingNull));
  ASSERT_TRUE(bundle);
  EXPECT_TRUE(bundle->IsNULL());
  EXPECT_NO_THROW(EXPECT_EQ(CFBundle::NewCFBundlesFromFolder(holdingNull), nullptr));
  EXPECT_EQ(Lookups({"CFBundleCreate", "CFBundleCreateBundlesFromDirectory"}), 0);
  // A real URL does reach the platform, so with CFBundleCreate hidden, Sample now throws.
  EXPECT_THROW(Sample(), fw::FunctionNotFoundException);
}

TEST_F(BundleLocations, BundlesFromAFolder) {
  auto bundles = CFBundle::NewCFBundlesFromFolder(FolderURL(kBundles));
  ASSERT_TRUE(bundles);
  ASSERT_EQ(bundles->Count(), 1);
  auto sample = std::dynamic_pointer_cast<CFBundle>(bundles->Value(0));
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->Identifier(), fw::String("org.talvenor.sample"));
  // A folder that does not exist gives nil, not an empty array.
  EXPECT_EQ(CFBundle::NewCFBundlesFromFolder(FolderURL(kBundles / "Missing")), nullptr);
}

TEST_F(BundleLocations, InfoDictionaryOfABundleWithoutInformationHoldsNull) {
  // The process id keeps concurrent runs from sharing the folder. Only Contents is created, so the
  // bundle has no Info.plist.
  const fs::path folder =
      fs::temp_directory_path() / ("layer-bundle-" + std::to_string(::getpid()));
  fs::create_directories(folder / "Contents");
  {
    // The block ends before remove_all, so the wrappers are destroyed before their folder is
    // deleted.
    auto bundle = CFBundle::NewCFBundleFromURL(FolderURL(folder));
    ASSERT_FALSE(bundle->IsNULL());
    auto info = bundle->InfoDictionary();
    ASSERT_TRUE(info);
    // The dictionary object exists but holds null, and key lookups through the bundle give nil.
    EXPECT_TRUE(info->IsNULL());
    EXPECT_EQ(bundle->InfoDictionaryValue("CFBundleName"), nullptr);
  }
  fs::remove_all(folder);
}

TEST_F(BundleLocations, MainBundleKeepsItsInstalledLayout) {
  // The main bundle of this test program keeps its resources in share/<program>/ beside bin/.
  auto app = CFBundle::Application();
  // Only the folder's last name is checked, so the result does not depend on where the program is
  // installed.
  ASSERT_TRUE(app->ResourcesDirectory());
  EXPECT_EQ(fs::path(app->ResourcesDirectory()->Path(true).ToUTF8()).filename(),
            "corefoundation_tests");
}

}  // namespace

namespace {

// An empty key names no value: neither the key's conversion nor the lookup reaches the platform.
TEST_F(BundleLocations, EmptyInformationKeyMakesNoPlatformCall) {
  auto bundle = Sample();
  ASSERT_FALSE(bundle->IsNULL());
  // Counters are read after Sample, so only calls made by the lookups below are counted.
  const CFIndex lookups = platformcalls::InfoValueLookups();
  const CFIndex strings = platformcalls::StringCreations();
  EXPECT_EQ(bundle->InfoDictionaryValue(""), nullptr);
  EXPECT_EQ(platformcalls::InfoValueLookups(), lookups);
  EXPECT_EQ(platformcalls::StringCreations(), strings);
  EXPECT_TRUE(bundle->InfoDictionaryValue("CFBundleName"));
  // A non-empty key costs exactly one lookup.
  EXPECT_EQ(platformcalls::InfoValueLookups(), lookups + 1);
}

}  // namespace
