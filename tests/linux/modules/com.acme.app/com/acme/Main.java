package com.acme;

import java.lang.management.ManagementFactory;

// A modular application: what it sees of its modules, as lines the tests read back.
public class Main {
    public static void main(String[] args) throws java.io.IOException {
        // A first instance that waits for its standard input to close.
        if (args.length > 0 && args[0].equals("serve")) {
            System.out.println("ready");
            while (System.in.read() >= 0) {
            }
            return;
        }
        System.out.println("module:" + Main.class.getModule().getName());
        System.out.println("util:" + com.acme.util.Names.module());
        System.out.println("module.path:" + System.getProperty("jdk.module.path"));
        System.out.println("main.module:" + System.getProperty("jdk.module.main"));
        System.out.println("main.class:" + System.getProperty("jdk.module.main.class"));
        System.out.println("class.path:" + System.getProperty("java.class.path"));
        System.out.println("java.sql:" + ModuleLayer.boot().findModule("java.sql").isPresent());
        for (String option : ManagementFactory.getRuntimeMXBean().getInputArguments()) {
            System.out.println("option:" + option);
        }
        for (String arg : args) System.out.println("arg:" + arg);
    }
}
