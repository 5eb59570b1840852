/*
 * Checks a fixed queue of 200 pointers through filling, refusal, emptying and wrapping. Pointers
 * are compared by address, so the uninitialised ints are not read.
 */
#include <gtest/gtest.h>

#include "common/RingQueue.h"

TEST(CRingQueue, FillsRefusesAndEmpties) {
    CRingQueue<int> q;
    int items[201];
    EXPECT_EQ(q.Pop(), nullptr);
    EXPECT_EQ(q.GetHead(), nullptr);
    EXPECT_EQ(q.GetLast(), nullptr);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(q.Push(&items[i]), 0);
    EXPECT_EQ(q.Push(&items[200]), -1);
    EXPECT_EQ(q.m_nCount, 200);
    EXPECT_EQ(q.GetLast(), &items[199]);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(q.Pop(), &items[i]);
    EXPECT_EQ(q.m_nHead, 0);
    EXPECT_EQ(q.m_nTail, 0);
    EXPECT_EQ(q.Pop(), nullptr);
    EXPECT_EQ(q.m_nCount, 0);
}

TEST(CRingQueue, GetAtWrapsAroundTheEnd) {
    CRingQueue<int> q;
    int filler = 0, a = 1, b = 2, c = 3;
    // Pushing and popping 199 times leaves the queue empty with its head at slot 199, so a, b and
    // c land in slots 199, 0 and 1.
    for (int i = 0; i < 199; ++i) q.Push(&filler);
    for (int i = 0; i < 199; ++i) q.Pop();
    ASSERT_EQ(q.m_nHead, 199);
    q.Push(&a);
    q.Push(&b);
    q.Push(&c);
    EXPECT_EQ(q.GetAt(0), &a);
    EXPECT_EQ(q.GetAt(1), &b);
    EXPECT_EQ(q.GetAt(2), &c);
    EXPECT_EQ(q.GetAt(3), nullptr);
    EXPECT_EQ(q.GetLast(), q.GetAt(2));
    EXPECT_EQ(q.m_pItems[0], &b);
}
