struct A { int x; } arr[;
struct B { int f(); int y; };
}}}
@@@ ;
struct C { char s["x"]; int a[1/0]; unsigned b : 99; };
struct D { int (*(*fp)[3])(int); };
extern "C" { struct E { char é; }; }
