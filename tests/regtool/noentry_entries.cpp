// Test library: a loadable library without the registration entries.
extern "C" int SomethingElse()
{
    return 0;
}
