package com.example.app;

import com.example.greeter.Greeter;

// A modular application: started by its module alone, its main class named
// by its module descriptor.
public final class Main {
    public static void main(String[] args) {
        String name = args.length > 0 ? String.join(" ", args) : "world";
        System.out.println(Greeter.greet(name));
        System.out.println("main class " + Main.class.getName() + " in module " + Main.class.getModule().getName());
        System.out.println("module path " + System.getProperty("jdk.module.path"));
    }
}
