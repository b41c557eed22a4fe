int a;
// [part]
int b;
// [/part]
