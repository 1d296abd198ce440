package com.example.greeter;

public final class Greeter {
    private Greeter() {}

    public static String greet(String name) {
        return "Hello, " + name + ", from module " + Greeter.class.getModule().getName();
    }
}
