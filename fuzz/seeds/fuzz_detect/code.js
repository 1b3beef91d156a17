var a = unescape("%u9090");
function f() { return a.indexOf("x"); }
