export const x = "ä";
