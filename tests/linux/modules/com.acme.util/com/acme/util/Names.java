package com.acme.util;

public class Names {
    public static String module() {
        return Names.class.getModule().getName();
    }
}
