#include <gtest/gtest.h>

#include "db/db_settings.h"
#include "db/dialect.h"

using namespace tcm;

TEST(Dialect, KeywordNamesAndTop) {
  const Dialect pg(Dialect::Kind::Postgres);
  EXPECT_EQ(pg.translate("select [OR] from [user] where a='[x]'"), "select \"or\" from \"user\" where a='[x]'");
  EXPECT_EQ(pg.translate("select top 51 id from pat order by id"), "select id from pat order by id limit 51");
  EXPECT_EQ(pg.returningClause("PatId"), " returning PatId");
  const Dialect lite(Dialect::Kind::Sqlite);
  EXPECT_EQ(lite.returningClause("PatId"), QString());
  EXPECT_TRUE(lite.schemaText("id {{ID}}").contains("AUTOINCREMENT"));
  EXPECT_TRUE(pg.schemaText("id {{ID}}").contains("SERIAL"));
}

TEST(RemoteSetting, Urls) {
  const RemoteUrl def = RemoteUrl::parse("", "/d/fm.db");
  EXPECT_FALSE(def.postgres);
  EXPECT_EQ(def.path, "/d/fm.db");
  const RemoteUrl pg = RemoteUrl::parse("postgresql://u:p%40w@db.local:6543/fm", "");
  EXPECT_TRUE(pg.postgres);
  EXPECT_EQ(pg.host, "db.local");
  EXPECT_EQ(pg.port, 6543);
  EXPECT_EQ(pg.user, "u");
  EXPECT_EQ(pg.password, "p@w");
  EXPECT_EQ(pg.database, "fm");
  EXPECT_EQ(RemoteUrl::parse("sqlite:/x/fm.db", "").path, "/x/fm.db");
  EXPECT_FALSE(RemoteUrl::parse("mysql://x", "").error.isEmpty());
  EXPECT_FALSE(RemoteUrl::parse("sqlite:", "").error.isEmpty());
  // An address that cannot be read is shown without its password.
  const QString bad = RemoteUrl::parse("postgresql://tcm:S3cretPw@[::1", "").error;
  EXPECT_FALSE(bad.isEmpty());
  EXPECT_FALSE(bad.contains("S3cretPw")) << bad.toStdString();
  EXPECT_TRUE(bad.contains("postgresql://tcm:******@[::1")) << bad.toStdString();
  EXPECT_EQ(maskedConnectionAddress("postgres://a:p@ss@h/db?password=x&sslmode=on"),
            "postgres://a:******@h/db?password=******&sslmode=on");
  EXPECT_EQ(maskedConnectionAddress("postgresql://tcm@127.0.0.1:5432/fm"), "postgresql://tcm@127.0.0.1:5432/fm");
}

TEST(DataFolderSetting, OptionsOverrideEnvironment) {
  qputenv("TCM_DATA_DIR", "/tmp/from-env");
  qputenv("TCM_REMOTE_DB", "sqlite:/tmp/env.db");
  QStringList args{"--data", "/tmp/from-arg", "x", "--remote=postgresql://a@b/c"};
  const DbSettings s = DbSettings::fromEnvironmentAndArgs(&args);
  EXPECT_EQ(s.dataDir, "/tmp/from-arg");
  EXPECT_EQ(s.remoteUrl, "postgresql://a@b/c");
  EXPECT_EQ(args, QStringList{"x"});
  EXPECT_EQ(s.iniPath(), "/tmp/from-arg/set.ini");
  QStringList none;
  EXPECT_EQ(DbSettings::fromEnvironmentAndArgs(&none).dataDir, "/tmp/from-env");
  qunsetenv("TCM_DATA_DIR");
  qunsetenv("TCM_REMOTE_DB");
  // Nothing given: the user's data location, wherever the program was started.
  const QByteArray xdg = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", "/tmp/xdg-data");
  EXPECT_EQ(DbSettings::fromEnvironmentAndArgs(&none).dataDir, "/tmp/xdg-data/tcmcare");
  if (xdg.isEmpty()) qunsetenv("XDG_DATA_HOME"); else qputenv("XDG_DATA_HOME", xdg);
}
