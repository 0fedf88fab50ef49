#pragma once
#include "PrivateServer.h"

#include "storage/DeliveredDatabase.h"

#include <gtest/gtest.h>

// Tests on a server of their own, started with a delivered database `name` on it; skipped where
// no such server can be run.
class PrivateServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.unavailable().isEmpty())
            GTEST_SKIP() << server.unavailable().toStdString();
        ASSERT_TRUE(server.start());
        name = server.databaseName(QStringLiteral("DIVIDAS.GDB"));
        // The private server has no character set module of its own.
        createDeliveredDatabase(name, "NONE");
    }

    PrivateServer server;
    QString name;
};
