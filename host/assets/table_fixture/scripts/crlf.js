let a = 1;
let b = "\r\n";
// lone CRstays
